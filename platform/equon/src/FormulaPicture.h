// Drawing a laid-out formula with GDI+: measuring its texts, painting it
// into a device context and saving it as a PNG file.
#pragma once

#include <windows.h>

#include <string>

#include "FormulaLayout.h"

namespace equon {

// The size formulas are drawn at, and the margin around them (pixels).
constexpr double kFormulaSize = 28;
constexpr double kFormulaMargin = 6;

// Lays out the typed text (GBK) with GDI+'s measures.
tagFormulaPicture LayOutTyped(const std::string& typed);
// Paints the picture into rc of the DC, scaled down to fit and centred.
void PaintFormula(HDC dc, const RECT& rc, const tagFormulaPicture& picture);
// Writes the picture, black on white, as a PNG file; false on any failure.
bool SaveFormula(const tagFormulaPicture& picture, const char* path);

}  // namespace equon
