#pragma once

#include "VantoKit/Emblems/VantoEmblemTone.h"
#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"

class QPainter;

// The productivity group of the suite's emblems: case indexes 0 to 30, the last of them this
// product's own.
namespace VantoEmblemArtworkProductivity {

// Paints the emblem of a case from 0 to 30 on the emblem canvas and returns true; any other
// case draws nothing and returns false.
bool draw(VantoAppIdentity identity, QPainter &painter, const VantoEmblemTone &tone);

} // namespace VantoEmblemArtworkProductivity
