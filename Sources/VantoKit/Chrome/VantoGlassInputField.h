#pragma once

class QLineEdit;

// Gives a single-line text field the glass look: no frame, the system font at 12.5 px in
// textPrimary, the paddings around the text, a surface2 rounded rectangle with a subtle border
// behind it. Every call passes all three values.
void vantoGlassInputField(QLineEdit *field, double cornerRadius, double horizontalPadding, double verticalPadding);
