#pragma once

#include "VantoKit/Emblems/VantoEmblemTone.h"
#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"

class QPainter;

// The media group of the suite's emblems: case indexes 31 to 48, except 34, which the
// renderer paints itself.
namespace VantoEmblemArtworkMedia {

// Paints the emblem of a case from 31 to 48 (34 excepted) on the emblem canvas and returns
// true; any other case draws nothing and returns false.
bool draw(VantoAppIdentity identity, QPainter &painter, const VantoEmblemTone &tone);

} // namespace VantoEmblemArtworkMedia
