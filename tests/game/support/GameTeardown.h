// Tear-down of a launched game: every singleton the game and the engine made, in an order that
// lets each go while what it points at still exists, then the autorelease pool drained. Each
// goes only if it was made: nothing is built here to be torn down.
#pragma once

#include "AudioManager.h"
#include "GameManager.h"
#include "PopupDispatcher.h"
#include "ScaleManager.h"
#include "ScreenManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/sprites/SpriteFrame.h"

inline void destroyGameSingletons() {
    // The list only points at the scene's children: empty it before they go.
    if (GameManager* game = GameManager::getIfCreated()) {
        game->hunters.clear();
    }
    engine::Director::destroyInstance();
    PopupDispatcher::destroyInstance();
    GameManager::destroyInstance();
    AudioManager::destroyInstance();
    engine::AudioEngine::destroyInstance();
    ScaleManager::destroyInstance();
    ScreenManager::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::AutoreleasePool::getInstance().drain();
}
