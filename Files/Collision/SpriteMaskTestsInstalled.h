// Puts the sprites' per-pixel tests behind the instance collision code.
#pragma once

void SpriteMaskTests_InstallSprites();
