// The built-in particle picture: a soft white disc made in code, shared by the presets.
#pragma once

namespace engine {

class Texture2D;

// Kept in the texture cache; null only when memory runs out.
Texture2D* softParticleTexture();

}  // namespace engine
