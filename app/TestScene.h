#pragma once
// A developer scene that opens any tutorial window by hand, outside the game events and the
// manager's rules: one text button per listed tutorial, the chosen window pushed on top.
// Escape leaves the scene.
#include <string>
#include <vector>

#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/SmartScene.h"
#include "profile/tutorial/Tutorial.h"

namespace cocos2d {

class TestScene : public SmartScene, public NodeExt {
public:
    static const char* const kDescriptionFile;   // "dev/testscene.xml"

    TestScene() = default;
    static IntrusivePtr<TestScene> create();

    bool init() override;
    void fillTutorialMenu();
    void startTutorial(int index);

    const std::vector<std::string>& getTutorialFiles() const { return _tutorialFiles; }
    Tutorial* getShownWindow() const { return _shown; }

private:
    std::vector<std::string> _tutorialFiles;
    IntrusivePtr<Tutorial> _shown;
};

} // namespace cocos2d
