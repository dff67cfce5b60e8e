// GameTour: the tour's steps, aimed with the same game played in this process.
#include "support/GameTour.h"

#include <optional>

#include "GameplayScene.h"
#include "support/InProcessGame.h"

namespace e2e {

namespace {

// Builds the script and its screenshot names together.
class TourWriter {
  public:
    TourWriter(GameTour& tour, engine::Size device) : tour_(tour), device_(device) {}

    engine::Point centre() const { return engine::Point(device_.width / 2, device_.height / 2); }

    void shot(const std::string& what) {
        const std::string name = std::to_string(tour_.shots.size() + 100).substr(1) + "-" + what;
        tour_.script.screenshot(name + ".png");
        tour_.shots.push_back(name + ".png");
    }
    // A press and a release, with the frames of both captured and the one after.
    void tapCaptured(engine::Point at, const std::string& what) {
        tour_.script.down(at);
        shot(what + "-pressed");
        tour_.script.up();
        shot(what + "-released");
        shot(what + "-after");
    }
    // `count` screenshots, `gap` frames apart.
    void shots(const std::string& what, int count, int gap) {
        for (int i = 0; i < count; ++i) {
            tour_.script.frames(gap);
            shot(what + "-" + std::to_string(i));
        }
    }
    GameScript& script() { return tour_.script; }

  private:
    GameTour& tour_;
    engine::Size device_;
};

// Holds the finger away from the cats until the level is over, a screenshot now and then.
bool surviveLevel(InProcessGame& game, TourWriter& tour) {
    GameplayScene* scene = game.scene();
    if (!scene) {
        return false;
    }
    const int level = scene->getLevelIndex();
    for (int second = 0; second < 12 && scene->getLevelIndex() == level; ++second) {
        int frames = 0;
        keepFingerAwayFromCats(
            game, tour.script(), [&] { return ++frames > 55 || scene->getLevelIndex() != level; },
            60);
        tour.shot("play");
        game.catchUp(tour.script());
    }
    return scene->getLevelIndex() != level;
}

}  // namespace

GameTour tourOfAGame(engine::Size device, bool surviveTheFirstLevel) {
    GameTour tour;
    TourWriter write(tour, device);
    InProcessGame game(device);
    GameScript& script = write.script();

    // The first How to Play page from the very first frame, then each page's press and turn.
    write.shot("first-frame");
    write.shots("first-page", 2, 2);
    script.frames(20);
    for (int page = 1; page <= 4; ++page) {
        write.tapCaptured(write.centre(), "page" + std::to_string(page));
        script.frames(8);
    }
    write.shots("title", 2, 15);

    // The level's presentation coming in and held, then the prompt to hold a finger down.
    write.tapCaptured(write.centre(), "title");
    write.shots("presentation", 3, 4);
    write.shots("presentation-held", 2, 30);
    write.tapCaptured(write.centre(), "presentation");
    write.shots("hold-finger-down", 1, 20);

    bool planned = true;
    if (surviveTheFirstLevel) {
        script.down(write.centre());
        game.catchUp(script);
        planned = surviveLevel(game, write);
        script.up();
        write.shots("next-presentation", 2, 30);
        write.tapCaptured(write.centre(), "next-presentation");
        script.frames(20);
    }

    // A touch on a resting cat is caught at once: the burst, the claws, then the popup.
    game.catchUp(script);
    script.down(game.viewPositionOf(game.hunters().front()));
    write.shots("caught", 3, 3);
    script.frames(20).up();
    write.shots("caught-later", 1, 30);
    script.frames(50);
    write.shots("popup-coming", 14, 2);
    write.shots("popup", 4, 15);

    // Help over the popup, and the music switched off.
    game.catchUp(script);
    const std::optional<engine::Point> help = game.viewPositionOfText("Help");
    planned = planned && help.has_value();
    write.tapCaptured(help.value_or(write.centre()), "help");
    write.shots("help", 2, 10);
    script.key('M');
    write.shot("music-off");
    write.shots("music-off", 2, 20);
    tour.wentAsPlanned = planned;
    return tour;
}

}  // namespace e2e
