// The scrolling menu and its clipping base: grid layout with row breaks, selection and
// activation by touch, drag scrolling with its 5-point threshold and snap, the wheel and the
// arrow keys, and the scissor state recorded while drawing (alone and nested).
#include "framework/widgets/ScrollMenu.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/EventMouse.h"
#include "base/Input.h"
#include "framework/loader/XmlLoader.h"
#include "framework/widgets/znMenuItem.h"
#include "renderer/Renderer.h"
#include "WidgetTestUtil.h"

using namespace cocos2d;
using platform::input::touchBegan;
using platform::input::touchEnded;
using platform::input::touchMoved;
using Kind = platform::render::DrawRecord::Kind;

namespace {

class ScrollMenuTest : public widgettest::WidgetTest {
protected:
    // Plain nodes are items too.
    std::vector<IntrusivePtr<Node>> addNodes(ScrollMenu* menu, int count) {
        // The returned references keep the nodes alive after the menu lets go of them, which the
        // removal tests need. Names count from n0 again on every call, so a caller that looks
        // items up by name should add them in one call.
        std::vector<IntrusivePtr<Node>> nodes;
        for (int i = 0; i < count; ++i) {
            IntrusivePtr<Node> node(Node::create());
            node->setName("n" + std::to_string(i));
            menu->addItem(node);
            nodes.push_back(node);
        }
        return nodes;
    }

    // A listener under every scene-graph one: it hears what the menu leaves.
    int installBelow() {
        auto* listener = EventListenerTouchOneByOne::create();
        // The comma expression counts the touch and then claims it by returning true. below stays
        // 0 as long as the menu takes the touch for itself.
        listener->onTouchBegan = [this](Touch*, Event*) { return ++below, true; };
        // Scene-graph listeners run at priority 0 and positive fixed priorities come after them,
        // so 1 puts this listener behind the menu.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        return below;
    }

    int below = 0;
};

// ---------------------------------------------------------------- grid

struct GridCase {
    // One layout of seven items in three columns; the vectors give the expected result in the
    // order the items were added, and the row sizes from the top down.
    const char* what;
    std::vector<int> breaks;   // item counts at which addRowBreak is called
    std::vector<Vec2> positions;
    std::vector<size_t> rowSizes;
    Size content;
};

TEST_F(ScrollMenuTest, GridLayoutWithRowBreaks) {
    const GridCase cases[] = {
        {"plain",
         {},
         {{50, -40}, {150, -40}, {250, -40}, {50, -120}, {150, -120}, {250, -120}, {50, -200}},
         {3, 3, 1},
         Size(300, 240)},
        {"break after two",
         {2},
         {{50, -40}, {150, -40}, {50, -120}, {150, -120}, {250, -120}, {50, -200}, {150, -200}},
         {2, 3, 2},
         Size(300, 240)},
        {"break on a wrap leaves an empty row",
         {3},
         {{50, -40}, {150, -40}, {250, -40}, {50, -200}, {150, -200}, {250, -200}, {50, -280}},
         {3, 0, 3, 1},
         Size(300, 320)},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        IntrusivePtr<ScrollMenu> menu = ScrollMenu::create();
        // The negative height makes rows grow downwards. An item sits in the centre of its cell:
        // column c and row r give (100c + 50, -80r - 40), so the seventh item of the plain case,
        // column 0 and row 2, is at (50, -200).
        menu->setGridSize(Size(100, -80));
        std::vector<IntrusivePtr<Node>> nodes;
        for (int i = 0; i < 7; ++i) {
            // The break goes in before item i is added, so it takes effect at i items. In the last
            // case three items already fill the row: the wrap and the break both count, an empty
            // row appears, and item 3 lands at y -200 instead of -120.
            for (int at : c.breaks)
                if (at == i) menu->addRowBreak();
            nodes.push_back(addNodes(menu, 1)[0]);
        }
        menu->align(3);
        EXPECT_EQ(menu->getColumns(), 3);
        for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i]->getPosition(), c.positions[i]) << "item " << i;
        std::vector<size_t> sizes;
        for (const auto& row : menu->getRows()) sizes.push_back(row.size());
        EXPECT_EQ(sizes, c.rowSizes);
        // The size is positive although the grid grows down. Its height counts empty rows too:
        // four rows of 80 give 320.
        EXPECT_EQ(menu->getContentSize(), c.content);
        // The last item is in the last row, and the row index counts the empty one as well.
        EXPECT_EQ(menu->getItemRow(nodes[6]), static_cast<int>(c.rowSizes.size()) - 1);
    }
}

TEST_F(ScrollMenuTest, TheAlignStartMovesTheGridAndNoColumnsMeansOneRow) {
    IntrusivePtr<ScrollMenu> menu = ScrollMenu::create();
    // The default is so large that in practice nothing wraps and all items form one row.
    EXPECT_EQ(menu->getColumns(), 99999);
    menu->setGridSize(Size(40, 30));
    menu->setAlignStartPosition(Vec2(10, 20));
    auto nodes = addNodes(menu, 3);
    menu->align(menu->getColumns());
    // Two cells of 40 plus half a cell is 100, and the start adds 10. Vertically it is half of 30
    // plus 20.
    EXPECT_EQ(nodes[2]->getPosition(), Vec2(2 * 40 + 20 + 10, 15 + 20));
    // Three cells of 40 by 30: the start position shifts the items but does not enlarge the
    // content.
    EXPECT_EQ(menu->getContentSize(), Size(120, 30));
    // A node that is not an item has no row.
    EXPECT_EQ(menu->getItemRow(Node::create()), -1);
    // A row takes room for its items, not for every column a description may name.
    menu->align(std::numeric_limits<int>::max());
    EXPECT_EQ(nodes[2]->getPosition(), Vec2(2 * 40 + 20 + 10, 15 + 20));
    ASSERT_EQ(menu->getRows().size(), 1u);
    EXPECT_EQ(menu->getRows()[0].size(), 3u);
}

TEST_F(ScrollMenuTest, RemovingAllItemsKeepsRowBreaksUntilTheyAreCleared) {
    IntrusivePtr<ScrollMenu> menu = ScrollMenu::create();
    menu->setGridSize(Size(100, 100));
    addNodes(menu, 2);
    // The break is remembered as a position, after two items. Five columns would hold four items
    // in one row, so a second row can only come from the break.
    menu->addRowBreak();
    addNodes(menu, 2);
    menu->align(5);
    menu->removeAllItems();
    EXPECT_TRUE(menu->getItems().empty());
    EXPECT_TRUE(menu->getRows().empty());
    EXPECT_EQ(menu->getChildrenCount(), 0);
    EXPECT_EQ(menu->getContentSize(), Size::ZERO);
    // The offset goes back to zero with the items, so a refilled menu starts at its beginning.
    EXPECT_EQ(menu->getScrollOffset(), Vec2::ZERO);

    addNodes(menu, 4);
    menu->align(5);
    // The four new items split into two and two at the old break. Code that refills a menu with
    // other content has to call clearRowBreaks as well, as done next.
    EXPECT_EQ(menu->getRows().size(), 2u);
    menu->removeAllItems();
    menu->clearRowBreaks();
    addNodes(menu, 4);
    menu->align(5);
    EXPECT_EQ(menu->getRows().size(), 1u);
}

TEST_F(ScrollMenuTest, RemovingOneItemTakesItOffTheContentAndTheList) {
    IntrusivePtr<ScrollMenu> menu = ScrollMenu::create();
    auto nodes = addNodes(menu, 3);
    menu->removeItem(nodes[1]);
    EXPECT_EQ(menu->getItems().size(), 2u);
    // The node is still alive here only because nodes holds it.
    EXPECT_EQ(nodes[1]->getParent(), nullptr);
    EXPECT_EQ(menu->getItemByName("n1"), nullptr);
    EXPECT_EQ(menu->getItemByName("n2"), nodes[2].get());
    // Not a menu item.
    EXPECT_EQ(menu->getMenuItemByName("n2"), nullptr);
}

// Six cells in a clip of three: how far each orientation may move, and where a free layout ends.
TEST_F(ScrollMenuTest, TheOffsetIsClampedByTheGridsDirection) {
    struct Case {
        const char* what;
        Size grid;
        int columns;
        bool byX, byY;
        // The requested movement, and below it the offset that should remain after clamping. Six
        // cells of 100 make 600 in a clip of 300, so 300 is the furthest a list may go, with the
        // sign opposite to the direction in which the grid grows.
        Vec2 ask;
        Vec2 offset;
    };
    const Case cases[] = {
        {"right and up: towards negative", Size(100, 100), 6, true, true, Vec2(-1000, 50), Vec2(-300, 0)},
        {"right and up: never past the start", Size(100, 100), 6, true, true, Vec2(50, 0), Vec2(0, 0)},
        {"down: towards positive", Size(100, -100), 1, false, true, Vec2(0, 1000), Vec2(0, 300)},
        {"down: never past the start", Size(100, -100), 1, false, true, Vec2(0, -50), Vec2(0, 0)},
        {"left: towards positive", Size(-100, 100), 6, true, false, Vec2(1000, 0), Vec2(300, 0)},
        {"left: never past the start", Size(-100, 100), 6, true, false, Vec2(-50, 0), Vec2(0, 0)},
        {"right in a grid growing down", Size(100, -100), 6, true, true, Vec2(-1000, 0), Vec2(-300, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IntrusivePtr<ScrollMenu> menu = ScrollMenu::create();
        // Clamping measures the content against this rectangle; the clipping itself is not
        // switched on here.
        menu->setScissorRect(Rect(0, 0, 300, 300));
        menu->setGridSize(c.grid);
        menu->setAllowScrollByX(c.byX);
        menu->setAllowScrollByY(c.byY);
        auto nodes = addNodes(menu, 6);
        menu->align(c.columns);
        const Vec2 before = nodes[0]->getPosition();
        // Starts from offset zero, so the request equals the wanted offset. In the first case x is
        // cut from -1000 to -300, and y to 0 because one row of 100 fits into the clip. With false
        // as the last argument the items are at their new places as soon as the call returns.
        menu->scrollBy(0.2f, c.ask, false);
        EXPECT_EQ(menu->getScrollOffset(), c.offset);
        EXPECT_EQ(nodes[0]->getPosition(), before + Vec2(c.byX ? c.offset.x : 0, c.byY ? c.offset.y : 0));
    }
}

TEST_F(ScrollMenuTest, AFreeLayoutReachesTheFarRightEdge) {
    IntrusivePtr<ScrollMenu> menu = ScrollMenu::create();
    // No grid size is set, so align leaves the positions alone, builds no rows, and the column
    // count does not matter.
    auto nodes = addNodes(menu, 2);
    nodes[0]->setContentSize(Size(50, 50));
    nodes[0]->setPosition(Vec2(100, 20));
    nodes[1]->setContentSize(Size(30, 30));
    nodes[1]->setPosition(Vec2(10, 400));
    menu->align(3);
    // The first node reaches 100 + 50 = 150 and the second only 10 + 30 = 40, so the far edge
    // decides and not the item added last.
    EXPECT_EQ(menu->getContentSize().width, 150);
    EXPECT_EQ(nodes[1]->getPosition(), Vec2(10, 400));
    EXPECT_TRUE(menu->getRows().empty());
}

// ---------------------------------------------------------------- touch without scrolling

class ScrollMenuTouchTest : public ScrollMenuTest {
protected:
    ScrollMenuTouchTest() {
        menu = ScrollMenu::create();
        menu->setPosition(Vec2(100, 100));
        menu->setGridSize(Size(120, 60));
        for (int i = 0; i < 3; ++i) {
            // Each callback captures its own copy of i, so the numbers in activated tell which
            // button fired and in what order.
            IntrusivePtr<Node> item = menu->addMenuItem("images/button.png", "", "", "", "", [this, i](Ref*) {
                activated.push_back(i);
            });
            // The cast is unchecked and holds because addMenuItem makes a znMenuItem.
            items.push_back(static_cast<znMenuItem*>(item.get()));
        }
        menu->align(3);   // centres at x 160, 280, 400 and y 130 in the world
        scene->addChild(menu);
        harness.step();
        installBelow();
    }

    IntrusivePtr<ScrollMenu> menu;
    std::vector<IntrusivePtr<znMenuItem>> items;
    std::vector<int> activated;
};

TEST_F(ScrollMenuTouchTest, ATapOnAnItemActivatesIt) {
    // The centre of the second button, 100 + 120 + 60.
    platform::input::tap(Vec2(280, 130));
    EXPECT_EQ(activated, (std::vector<int>{1}));
    EXPECT_EQ(below, 0);
    // The highlight set when the finger went down is off again after the release.
    EXPECT_FALSE(items[1]->isSelected());
}

TEST_F(ScrollMenuTouchTest, ATouchOutsideEveryItemIsLeftToOthers) {
    // x 340 is the border between the cells centred at 280 and 400. With scrolling off the menu
    // claims a touch only on an item, so this one passes to the listener below.
    platform::input::tap(Vec2(340, 130));   // between two buttons
    EXPECT_EQ(below, 1);
    EXPECT_TRUE(activated.empty());
}

TEST_F(ScrollMenuTouchTest, TheHighlightFollowsTheFingerAndOnlyTheTouchedItemActivates) {
    touchBegan(1, Vec2(160, 130));
    EXPECT_TRUE(items[0]->isSelected());
    touchMoved(1, Vec2(280, 130));
    EXPECT_FALSE(items[0]->isSelected());
    // A touch belongs to the item it began on. Over the second button the first loses its
    // highlight, but the second does not take it over.
    EXPECT_FALSE(items[1]->isSelected());
    // Back on its own item the highlight returns, and a release there activates it although the
    // finger had left in between.
    touchMoved(1, Vec2(165, 130));
    EXPECT_TRUE(items[0]->isSelected());
    touchEnded(1, Vec2(165, 130));
    EXPECT_EQ(activated, (std::vector<int>{0}));

    touchBegan(2, Vec2(160, 130));
    // Begun on the first and released on the second: neither fires, so the list still holds only
    // the earlier 0.
    touchEnded(2, Vec2(280, 130));
    EXPECT_EQ(activated, (std::vector<int>{0}));
}

TEST_F(ScrollMenuTouchTest, ACancelledTouchActivatesNothing) {
    touchBegan(1, Vec2(160, 130));
    // The finger is still on the item, so a normal end here would have activated it.
    platform::input::touchCancelled(1, Vec2(160, 130));
    EXPECT_FALSE(items[0]->isSelected());
    EXPECT_TRUE(activated.empty());
}

TEST_F(ScrollMenuTouchTest, AHiddenMenuTakesNoTouch) {
    menu->setVisible(false);
    // The point is the centre of the first button, so only the hidden state lets the touch through
    // to the listener below.
    platform::input::tap(Vec2(160, 130));
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(below, 1);
}

// ---------------------------------------------------------------- scrolling

// A vertical list of ten rows 80 high growing down, 800 high in a 400-high clip.
class ScrollMenuScrollTest : public ScrollMenuTest {
protected:
    ScrollMenuScrollTest() {
        menu = ScrollMenu::create();
        menu->setPosition(Vec2(100, 500));
        menu->setGridSize(Size(200, -80));
        // The rectangle is in the menu's own space. It reaches from -400 up to 0 because the rows
        // hang below the origin; with the menu at (100, 500) it covers world x 100 to 300 and y
        // 100 to 500.
        menu->setScissorRect(Rect(0, -400, 200, 400));
        menu->setScissorEnabled(true);
        // Clipping and dragging are separate switches, and these tests need both. The overhang is
        // 800 - 400 = 400, so offsets run from 0 to 400.
        menu->setScrollEnabled(true);
        for (int i = 0; i < 10; ++i) {
            IntrusivePtr<Node> item = menu->addMenuItem("images/button.png", "", "", "", "", [this, i](Ref*) {
                activated.push_back(i);
            });
            items.push_back(item);
        }
        menu->align(1);   // row i centred at world (200, 460 - 80 i)
        scene->addChild(menu);
        harness.step();
    }

    // Position inside the container, not in the world: row 0 rests at -40, and scrolling by an
    // offset adds that offset.
    float rowY(int i) const { return items[i]->getPositionY(); }

    IntrusivePtr<ScrollMenu> menu;
    std::vector<IntrusivePtr<Node>> items;
    std::vector<int> activated;
};

TEST_F(ScrollMenuScrollTest, ADragOfFivePointsStillPressesTheItem) {
    touchBegan(1, Vec2(200, 460));
    // Exactly 5 points do not count as a drag yet; the next test goes to 5.1 and scrolls.
    touchMoved(1, Vec2(200, 465));
    EXPECT_FALSE(menu->isScrolling());
    touchEnded(1, Vec2(200, 465));
    EXPECT_EQ(activated, (std::vector<int>{0}));
}

TEST_F(ScrollMenuScrollTest, ALongerDragScrollsAndActivatesNothing) {
    touchBegan(1, Vec2(200, 460));
    touchMoved(1, Vec2(200, 465.1f));
    EXPECT_TRUE(menu->isScrolling());
    // Once scrolling starts the pressed item is let go, which is why the release below activates
    // nothing even though the finger is still on the button.
    EXPECT_FALSE(static_cast<MenuItem*>(items[0].get())->isSelected());
    touchEnded(1, Vec2(200, 465.1f));
    EXPECT_TRUE(activated.empty());
    EXPECT_FALSE(menu->isScrolling());
}

TEST_F(ScrollMenuScrollTest, AnEmptyPartOfTheClipIsDraggedToo) {
    installBelow();
    touchBegan(1, Vec2(290, 460));   // inside the clip, beside the button
    // With scrolling on, the menu claims touches anywhere in the clip, not just on items;
    // otherwise a list could not be dragged by its gaps.
    EXPECT_EQ(below, 0);
    touchEnded(1, Vec2(290, 460));
    // The clip ends at world y 500, so this touch is not the menu's.
    touchBegan(2, Vec2(200, 520));   // above the clip
    EXPECT_EQ(below, 1);
}

TEST_F(ScrollMenuScrollTest, TheOffsetStaysWithinTheOverhang) {
    touchBegan(1, Vec2(200, 300));
    // Passing the threshold only starts the scrolling; movement is measured from here. The next
    // move asks for 760 - 306 = 454 and is held at 400.
    touchMoved(1, Vec2(200, 306));
    touchMoved(1, Vec2(200, 760));
    EXPECT_EQ(menu->getScrollOffset(), Vec2(0, 400));
    EXPECT_FLOAT_EQ(rowY(0), -40 + 400);
    // Asks for 660 points back and stops at 0.
    touchMoved(1, Vec2(200, 100));
    EXPECT_EQ(menu->getScrollOffset(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(rowY(0), -40);
    touchEnded(1, Vec2(200, 100));
}

TEST_F(ScrollMenuScrollTest, ADragEndingBetweenCellsSnapsToTheNearestCell) {
    touchBegan(1, Vec2(200, 300));
    touchMoved(1, Vec2(200, 306));   // starts scrolling, moves nothing yet
    touchMoved(1, Vec2(200, 436));
    // 436 - 306 = 130, and row 0 goes from -40 to 90. The six points spent on starting are not
    // added afterwards.
    EXPECT_EQ(menu->getScrollOffset(), Vec2(0, 130));
    EXPECT_FLOAT_EQ(rowY(0), 90);
    touchEnded(1, Vec2(200, 436));
    // 130 / 80 is 1.625, so the nearest cell border is the second, at 160. The offset gives the
    // target at once while the rows still travel: row 0 has not reached 120 after 0.1 seconds but
    // has after 0.25.
    EXPECT_EQ(menu->getScrollOffset(), Vec2(0, 160));
    harness.run(0.1f);
    EXPECT_NE(rowY(0), 120);
    harness.run(0.15f);
    EXPECT_FLOAT_EQ(rowY(0), 120);
    EXPECT_FLOAT_EQ(rowY(9), -760 + 160);
}

TEST_F(ScrollMenuScrollTest, TheArrowKeysScrollByOneCellWithinTheBounds) {
    menu->setMouseScrollEnabled(true);
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_DOWN_ARROW);
    // Down moves on through the list by one cell of 80, so the rows themselves go up.
    EXPECT_EQ(menu->getScrollOffset(), Vec2(0, 80));
    harness.run(0.25f);
    EXPECT_FLOAT_EQ(rowY(0), 40);
    // No frame runs between these presses, so each one has to add to the target offset and not to
    // where the rows are. 80 + 6 * 80 = 560 is held at 400.
    for (int i = 0; i < 6; ++i) platform::input::keyTap(EventKeyboard::KeyCode::KEY_DOWN_ARROW);
    EXPECT_EQ(menu->getScrollOffset(), Vec2(0, 400));
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_UP_ARROW);
    // A step back counts from the clamped 400; presses beyond the end are not stored up.
    EXPECT_EQ(menu->getScrollOffset(), Vec2(0, 320));
    harness.run(0.25f);
    EXPECT_FLOAT_EQ(rowY(0), -40 + 320);
    // Sideways the list may not move: its content is as wide as the clip.
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_LEFT_ARROW);
    EXPECT_EQ(menu->getScrollOffset(), Vec2(0, 320));

    menu->setMouseScrollEnabled(false);
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_UP_ARROW);
    EXPECT_EQ(menu->getScrollOffset(), Vec2(0, 320));
}

TEST_F(ScrollMenuScrollTest, TheWheelScrollsBySpeedTimesTurn) {
    // Sends the event straight through the dispatcher. It lives on the stack, which is enough
    // because dispatching is over when the call returns.
    auto turn = [](float y) {
        EventMouse event(EventMouse::MouseEventType::MOUSE_SCROLL);
        event.setScrollData(0, y);
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    };
    turn(1);
    EXPECT_EQ(menu->getScrollOffset(), Vec2::ZERO);   // not enabled yet
    menu->setMouseScrollEnabled(true);
    turn(2);
    // A turn of 2 moves 100, so the default speed is 50 per unit. Unlike a drag, the wheel does
    // not snap: 100 is no multiple of the 80-point cell.
    EXPECT_EQ(menu->getScrollOffset(), Vec2(0, 100));
    harness.run(0.25f);
    EXPECT_FLOAT_EQ(rowY(0), 60);
    menu->setMouseScrollSpeed(10);
    turn(-3);
    // With speed 10 a turn of -3 takes 30 off the 100.
    EXPECT_EQ(menu->getScrollOffset(), Vec2(0, 70));
    // The wheel needs both switches: mouse scrolling is still enabled here, yet the turn does
    // nothing.
    menu->setScrollEnabled(false);
    turn(2);
    EXPECT_EQ(menu->getScrollOffset(), Vec2(0, 70));
}

TEST_F(ScrollMenuScrollTest, TheIndicatorBarFollowsTheOffset) {
    Node* indicator = Node::create();
    // Only the names scroll_indicator and bar tie these plain nodes to the menu, so renaming
    // either would leave the bar where it is.
    indicator->setName("scroll_indicator");
    Node* bar = Node::create();
    bar->setName("bar");
    bar->setContentSize(Size(10, 100));
    indicator->addChild(bar);
    // Added outside the scrolled content, because as part of it the indicator would move away with
    // the rows.
    menu->addChildNonScissor(indicator);
    menu->scrollBy(0.2f, Vec2(0, 200), false);
    // travel 300, half the overhang: 150 down, minus half the bar.
    EXPECT_EQ(bar->getPosition(), Vec2(0, -150 - 50));
}

// ---------------------------------------------------------------- clipping

std::vector<std::string> scissorScript(std::vector<Rect>* boxes) {
    // Turns the last frame into a list of words in drawing order: on, off and box for the scissor
    // commands, and a sprite's own name for its quad. The nth box in the script belongs to the nth
    // entry appended to boxes.
    std::vector<std::string> script;
    for (const auto& r : platform::render::lastFrame()) {
        switch (r.kind) {
        case Kind::ScissorOn: script.push_back("on"); break;
        case Kind::ScissorOff: script.push_back("off"); break;
        case Kind::ScissorBox:
            script.push_back("box");
            boxes->push_back(r.box);
            break;
        case Kind::Quad: script.push_back(r.name); break;
        default: break;
        }
    }
    return script;
}

Sprite* namedSprite(const std::string& name) {
    Sprite* sprite = Sprite::create("images/square.png");
    // The name ends up in the draw record, which is how a script line is traced back to its
    // sprite.
    sprite->setName(name);
    sprite->setPosition(Vec2(20, 20));
    return sprite;
}

IntrusivePtr<ScrollMenu> clipAt(const Vec2& position, const Rect& rect) {
    IntrusivePtr<ScrollMenu> menu = ScrollMenu::create();
    menu->setPosition(position);
    // The rectangle is relative to the menu, so the box recorded while drawing is shifted by the
    // menu's place in the world.
    menu->setScissorRect(rect);
    menu->setScissorEnabled(true);
    return menu;
}

TEST_F(ScrollMenuTest, TheContentIsDrawnInsideTheScissorAboveTheUnclippedChildren) {
    IntrusivePtr<ScrollMenu> menu = clipAt(Vec2(100, 100), Rect(0, 0, 300, 200));
    menu->addChild(namedSprite("inside"));
    // Added after inside but expected before it in the script: the unclipped children are drawn
    // first, whatever the order of adding.
    menu->addChildNonScissor(namedSprite("under"));
    scene->addChild(menu);
    scene->addChild(namedSprite("after"));
    harness.step();
    std::vector<Rect> boxes;
    EXPECT_EQ(scissorScript(&boxes), (std::vector<std::string>{"under", "on", "box", "inside", "off", "after"}));
    ASSERT_EQ(boxes.size(), 1u);
    // The sprite named after shows the scissor is switched off before the next sibling; this line
    // shows where it was while the content was drawn.
    EXPECT_EQ(boxes[0], Rect(100, 100, 300, 200));
    EXPECT_FALSE(Director::getInstance()->getOpenGLView()->isScissorEnabled());

    menu->setScissorEnabled(false);
    harness.step();
    boxes.clear();
    // Without clipping the scissor commands disappear, but the order of the children stays.
    EXPECT_EQ(scissorScript(&boxes), (std::vector<std::string>{"under", "inside", "after"}));
}

// The outer clip covers world (100, 100)-(400, 300); the inner one is cut to what they share,
// and one that misses it draws under the outer scissor unchanged.
TEST_F(ScrollMenuTest, ANestedClipIsCutToTheOuterOne) {
    struct Case {
        const char* what;
        Vec2 innerPosition;
        Rect innerRect;
        std::vector<std::string> script;
        std::vector<Rect> boxes;
    };
    // The inner clip starts at world (150, 150). Its 1000 points of width are cut at the outer
    // edge, 400, leaving 250, and its height of 100 fits. The outer box comes again after deep, so
    // that whatever the outer menu draws next is clipped by its own area; off appears once, when
    // the outer menu is done.
    const Rect outerBox(100, 100, 300, 200);
    const Case cases[] = {
        {"overlapping", Vec2(50, 50), Rect(0, 0, 1000, 100), {"on", "box", "box", "deep", "box", "off"},
         {outerBox, Rect(150, 150, 250, 100), outerBox}},
        {"outside", Vec2(500, 50), Rect(0, 0, 100, 100), {"on", "box", "deep", "box", "off"}, {outerBox, outerBox}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IntrusivePtr<ScrollMenu> outer = clipAt(Vec2(100, 100), Rect(0, 0, 300, 200));
        // In the second case this clip starts at world x 600, beyond the outer edge at 400. It
        // shares no area, sets no box of its own, and deep is still drawn.
        IntrusivePtr<ScrollMenu> inner = clipAt(c.innerPosition, c.innerRect);
        inner->addChild(namedSprite("deep"));
        outer->addChild(inner);
        scene->addChild(outer);
        harness.step();
        std::vector<Rect> boxes;
        EXPECT_EQ(scissorScript(&boxes), c.script);
        EXPECT_EQ(boxes, c.boxes);
        // Takes the pair out of the scene, as otherwise the next case's frame would record these
        // menus too.
        outer->removeFromParent();
    }
}

TEST_F(ScrollMenuTest, UnclippedChildrenEnterAndLeaveWithTheMenu) {
    IntrusivePtr<ScrollMenu> menu = ScrollMenu::create();
    Node* under = Node::create();
    Node* inside = Node::create();
    menu->addChildNonScissor(under);
    menu->addChild(inside);
    scene->addChild(menu);
    // The unclipped children are not among getChildren, so the menu has to pass entering and
    // leaving on to them itself.
    EXPECT_TRUE(under->isRunning());
    EXPECT_TRUE(inside->isRunning());
    menu->removeFromParent();
    EXPECT_FALSE(under->isRunning());
    EXPECT_FALSE(inside->isRunning());
}

TEST_F(ScrollMenuTest, ChildrenAreTheContentAndNamesAreSearchedThereFirst) {
    IntrusivePtr<ScrollMenu> menu = ScrollMenu::create();
    Node* under = Node::create();
    under->setName("twin");
    Node* only = Node::create();
    only->setName("only_under");
    Node* inside = Node::create();
    inside->setName("twin");
    menu->addChildNonScissor(under);
    menu->addChildNonScissor(only);
    menu->addChild(inside);
    // Only the content counts: three nodes were added, two of them unclipped.
    EXPECT_EQ(menu->getChildrenCount(), 1);
    EXPECT_EQ(menu->getChildren().at(0), inside);
    // Content nodes hang under an inner container, so their parent is not the menu itself. Code
    // that walks up from an item passes the container first.
    EXPECT_EQ(inside->getParent(), menu->getContainer());
    // Both groups have a twin and the content wins, although the unclipped one was added earlier.
    // The next line shows the unclipped group is still searched when the content has no match.
    EXPECT_EQ(menu->getChildByName("twin"), inside);
    EXPECT_EQ(menu->getChildByName("only_under"), only);

    menu->setOpacity(128);
    // Opacity reaches both groups, so fading the menu fades its unclipped children with it.
    EXPECT_EQ(inside->getDisplayedOpacity(), 128);
    EXPECT_EQ(under->getDisplayedOpacity(), 128);
}

TEST_F(ScrollMenuTest, TheItemsElementMakesMenuItems) {
    IntrusivePtr<ScrollMenu> menu = xmlLoader::loadNode<ScrollMenu>("ini/list.xml");
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->getItems().size(), 3u);
    auto* play = dynamic_cast<znMenuItem*>(menu->getMenuItemByName("play"));
    auto* quit = dynamic_cast<znMenuItem*>(menu->getMenuItemByName("quit"));
    // Both casts give null for a missing item or one of another type, so this has to stop the test
    // before the pointers are used.
    ASSERT_TRUE(play && quit);
    EXPECT_EQ(play->getText(), "Play");
    EXPECT_EQ(play->getImageNormal(), "images/button.png");
    EXPECT_NE(quit->getSelectedImage(), nullptr);
    EXPECT_EQ(play->getParent(), menu->getContainer());
    // The column count comes from the description; nothing in this test sets it, and the default
    // would be 99999.
    EXPECT_EQ(menu->getColumns(), 2);
}

} // namespace
