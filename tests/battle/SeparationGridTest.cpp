// Separation of many standing units goes through buckets: the pushes must be exactly those of
// comparing every pair in list order, whatever the isometric factor: the same positions, and the
// same facing, which follows each push in turn.
#include <gtest/gtest.h>

#include "compat_crt.h"
#include "battle/units/Mover.h"
#include "framework/loader/GeometryHelpers.h"
#include "tests/battle/BoardTestUtil.h"

using namespace battletest;

namespace {

class SeparationGridTest : public BoardTest {
protected:
    // The factor is read once per test, at the first distance test: set it before any.
    void checkWithFactor(const char* factor);
};

struct Body {
    Vec2 p;
    float r;
    float damping;
    bool walking;
    // Faces the way of its last push, as a unit's mover does.
    Mover mover;
};

const std::vector<uint32_t> kAngles = {0, 45, 90, 135, 180, 225, 270, 315};

// Every pair in order, A's position read once per A.
void separateByPairs(std::vector<Body>& bodies, float dt) {
    for (size_t a = 0; a < bodies.size(); ++a) {
        if (bodies[a].walking) continue;
        const Vec2 pA = bodies[a].p;
        const float rA = bodies[a].r * 0.9f;
        const float kA = 1 - bodies[a].damping;
        for (size_t b = a + 1; b < bodies.size(); ++b) {
            if (bodies[b].walking) continue;
            const Vec2 pB = bodies[b].p;
            if (!isInIsometricRadius(pA, pB, rA + bodies[b].r * 0.9f)) continue;
            const Vec2 d = pA - pB;
            bodies[a].p = pA + d * (2 * dt * kA);
            bodies[a].mover.setPosition(bodies[a].p, false);
            bodies[b].p = pB - d * (2 * dt * (1 - bodies[b].damping));
            bodies[b].mover.setPosition(bodies[b].p, false);
        }
    }
}

void SeparationGridTest::checkWithFactor(const char* factor) {
    {
        Config::shared().set("isometricValue", factor);
        compat::srand(5);
        std::vector<Body> bodies;
        std::vector<IntrusivePtr<Unit>> units;
        for (int i = 0; i < 120; ++i) {
            Body body;
            body.p = Vec2(static_cast<float>(compat::rand() % 400), static_cast<float>(compat::rand() % 150));
            body.r = static_cast<float>(4 + compat::rand() % 20);
            body.damping = (compat::rand() % 4) * 0.25f;
            body.walking = i % 7 == 0;
            // Some choose the nearest allowed angle, some keep theirs outside a window.
            body.mover.setAllowAngles(kAngles);
            body.mover.setThreshold(i % 3 == 0 ? 20u : 0u);
            IntrusivePtr<Unit> unit = plainUnit("u" + toStr(i), Unit::kTypeTower, body.p);
            unit->getMover().setAllowAngles(kAngles);
            unit->getMover().setThreshold(body.mover.getThreshold());
            unit->setPosition(body.p);
            body.mover.setPosition(unit->getMover().getPosition(), false);
            body.mover.setAngle(unit->getMover().getAngle());
            bodies.push_back(body);
            unit->setPhysicsBodyRadius(body.r);
            unit->setPhysicsDamping(body.damping);
            if (body.walking) unit->enterState(MachineUnit::kStateMove);
            board->addUnit(unit.get());
            units.push_back(unit);
        }
        for (int frame = 0; frame < 5; ++frame) {
            board->separateUnits(0.1f);
            separateByPairs(bodies, 0.1f);
        }
        for (size_t i = 0; i < units.size(); ++i) {
            EXPECT_EQ(units[i]->getPosition().x, bodies[i].p.x) << factor << " unit " << i;
            EXPECT_EQ(units[i]->getPosition().y, bodies[i].p.y) << factor << " unit " << i;
            EXPECT_EQ(units[i]->getMover().getAngle(), bodies[i].mover.getAngle()) << factor << " unit " << i;
        }
    }
}

TEST_F(SeparationGridTest, BucketsPushLikeEveryPairWithAFlattenedDistance) { checkWithFactor("0.6"); }

TEST_F(SeparationGridTest, BucketsPushLikeEveryPairWithPlainDistance) { checkWithFactor("1"); }

TEST_F(SeparationGridTest, BucketsPushLikeEveryPairWhenHeightDoesNotCount) { checkWithFactor("0"); }

} // namespace
