// The UI option records: their reference areas come from the engine and the screen manager.
#include "UIConfig.h"

#include "ScreenManager.h"
#include "engine/director/Director.h"

namespace uibuilder {

_LabelConfig::_LabelConfig() : relativeArea(engine::Director::getInstance()->getWinSize()) {}

_ImageConfig::_ImageConfig() : relativeArea(ScreenManager::getInstance()->getScreenSize()) {}

}  // namespace uibuilder
