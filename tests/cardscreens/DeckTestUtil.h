#pragma once
// Shared set-up of the deck screen tests: the card screens' run over the deck fixtures, deck
// controllers made from inline descriptions, and drags told to the catalogue as a card does.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "CardScreensTestUtil.h"
#include "profile/UserData.h"
#include "cardscreens/DeckController.h"
#include "cardscreens/LayerAllCards.h"
#include "framework/loader/XmlLoader.h"

namespace decktest {

using namespace cocos2d;

class DeckTest : public cardscreens::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Registered by the start-up in the program.
        Factory::shared().registerType<DeckController>("deckcontroller");
        Factory::shared().registerType<LayerAllCards>("layerallcards");
    }
    const char* root() const override { return "tests/fixtures/cards/decks"; }

    // Made from the description and put on the main layer (so it hears the drags).
    IntrusivePtr<DeckController> controller(const std::string& xml) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(xml.c_str()));
        IntrusivePtr<DeckController> made = xmlLoader::loadNode<DeckController>(doc.first_child());
        EXPECT_TRUE(made);
        if (made) main->addChild(made.get());
        return made;
    }

    // What a card widget tells the catalogue when the player drags it to `at` (world = node
    // space here: the controller stands at the origin).
    void drag(UICard* widget, const Vec2& at) {
        cards().observerCardDragBegan.pushevent(widget, widget->getPosition());
        widget->setPosition(at);
        cards().observerCardDragEnded.pushevent(widget, at);
    }

    static UICard* find(const std::vector<IntrusivePtr<UICard>>& widgets, const std::string& name, int level = -1) {
        for (const auto& widget : widgets)
            if (widget->card && widget->card->name == name && (level < 0 || widget->getLevel() == level)) return widget.get();
        return nullptr;
    }
    static UICard* inRows(DeckController* c, const std::string& name) { return find(c->collectionWidgets(), name); }
    static UICard* inDeck(DeckController* c, const std::string& name) {
        return find(std::vector<IntrusivePtr<UICard>>(c->deck.begin(), c->deck.end()), name);
    }
    static std::vector<std::string> deckNames(DeckController* c) {
        std::vector<std::string> names;
        for (const auto& widget : c->deck) names.push_back(widget->card->name);
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> flaggedInDeck() {
        std::vector<std::string> names;
        for (const auto& entry : cards().cards)
            if (entry.second.inDeck) names.push_back(entry.first);
        return names;
    }
    static std::string savedCollection() { return UserData::shared().getString("cards_collection"); }
    // Records whose text begins so ("disabled@" of any card).
    static int starting(const std::string& prefix) {
        int n = 0;
        for (const std::string& record : records()) n += record.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    void settle(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) frame(0.1f);
    }
};

} // namespace decktest
