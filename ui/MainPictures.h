// The main window's pictures, drawn in code so that every pixel is the
// program's own and no image files need to be shipped.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// 16 x 16 icons of the menu and the tool bar.
QIcon OpenFolderIcon();       // an open yellow folder
QIcon HelpTopicIcon();        // a white question mark on a blue disc
QIcon AboutIcon();            // a white "i" on a blue disc
QIcon SplitIntoTracksIcon();  // a waveform in three coloured pieces, cut apart

// Glyphs of the buttons; each icon carries a normal and a disabled state.
QIcon ScissorsGlyph();     // 24 x 24, for Split
QIcon PlayGlyph();         // 16 x 16
QIcon PauseGlyph();        // 16 x 16
QIcon FolderArrowGlyph();  // 16 x 16, for the browse button

// The decorative strip behind the timeline: one fixed waveform drawing of
// WaveStripWidth x WaveStripHeight pixels on black, in the given colour. It
// does not depict the open file.
inline constexpr int WaveStripWidth = 545;
inline constexpr int WaveStripHeight = 56;
inline const QColor WaveGrey(192, 192, 192);  // before any file is opened
inline const QColor WaveGreen(0, 255, 0);     // once a file is open
QPixmap WaveStrip(const QColor& Wave);
