// DesktopKeys: the sound switches and their note.
#include "DesktopKeys.h"

#include "AudioManager.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"

namespace runner {

namespace {

constexpr const char* kNoteFont = "EditUndoBRK.ttf";
// Above everything the game puts in its scene, popups included.
constexpr int kNoteZOrder = 10000;
constexpr float kNoteFadeSeconds = 0.3f;
// Sizes and place as fractions of the screen height, so the note reads the same on any device.
constexpr float kNoteFontSize = 0.035f;
constexpr float kNoteHeight = 0.1f;

}  // namespace

void applyDesktopKey(char key) {
    AudioManager* audio = AudioManager::getInstance();
    switch (key) {
        case 'M':
            audio->toggleMusic();
            showKeyNote(keyNoteText(key, audio->shouldPlayMusic()));
            break;
        case 'S':
            audio->toggleSFX();
            showKeyNote(keyNoteText(key, audio->shouldPlaySFX()));
            break;
        default:
            break;
    }
}

std::string keyNoteText(char key, bool switchedOn) {
    std::string what = key == 'M' ? "Music" : "Sound effects";
    return what + (switchedOn ? " on" : " off");
}

void showKeyNote(const std::string& text) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene)
        return;
    if (engine::Node* old = scene->getChildByName(kKeyNoteName))
        old->removeFromParentAndCleanup(true);
    const engine::Size screen = engine::Director::getInstance()->getVisibleSize();
    engine::Label* note =
        engine::Label::createWithSystemFont(text, kNoteFont, screen.height * kNoteFontSize);
    if (!note)
        return;
    note->enableStroke(engine::Color3B::BLACK, 3.f);
    note->setPosition(screen.width * 0.5f, screen.height * kNoteHeight);
    scene->addChild(note, kNoteZOrder, kKeyNoteName);
    // The scene's own clock removes it, so it pauses with the game in the background.
    note->runAction(engine::Sequence::create(
        engine::DelayTime::create(kKeyNoteSeconds - kNoteFadeSeconds),
        engine::FadeOut::create(kNoteFadeSeconds), engine::RemoveSelf::create(true)));
}

}  // namespace runner
