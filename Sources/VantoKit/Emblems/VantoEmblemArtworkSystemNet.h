#pragma once

#include "VantoKit/Emblems/VantoEmblemTone.h"
#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"

class QPainter;

// The system and network group of the suite's emblems: case indexes 49 to 81.
namespace VantoEmblemArtworkSystemNet {

// Paints the emblem of a case from 49 to 81 on the emblem canvas and returns true; any other
// case draws nothing and returns false.
bool draw(VantoAppIdentity identity, QPainter &painter, const VantoEmblemTone &tone);

} // namespace VantoEmblemArtworkSystemNet
