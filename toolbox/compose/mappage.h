// The plot page of a map (plan view) or a vertical section: the page
// background, the outer frame and the frame of the drawing area, the
// coordinate frame of a map (mapframe.h) or the distance and elevation
// frame of a section (sectionframe.h), the logo, the file line with user,
// file name, date and scale, and the graphic title (pagefurniture.h).
//
// The page is composed two ways. On the screen (device 2) everything comes
// from the arguments: the drawing area is rounded, the scale chosen from
// its extent (3.5 times the larger side, up to the next standard scale),
// the page sized in world units around it and the results kept in the
// page state. On a plot-file device (1, 3 to 7) the drawing area is taken
// as given and the scale of the last screen page is used, while the
// device's own open lays out the paper: an export reproduces the screen
// page.
//
// Before the call the section flag (BLOCK.section), the graphic file name and
// title, the label block fields and the UTM frame option are set. After it
// the caller draws the content with clipping to the plan window on.
#pragma once

#include <cstdint>

namespace COMPOSE {

// Opens a map page (section flag clear, exaggeration 1) or a section page
// on the current device and draws its furniture. status 0 when the page is
// open; positive after its message: the exaggeration (GRAPHIK 330) or, on a
// plot-file device before any screen page, the scale (GRAPHIK 320) not
// positive, the device not opened (GRAPHIK 30 with the graphic file name),
// or a failing frame; "graopis" is then on the traceback and the clipping
// switch stays off.
void GRAOPIS(double xmin, double xmax, double ymin, double ymax, float exaggeration, int32_t& status);

// The plot file of a page could not be opened: GRAPHIK 30 with the
// graphic file name and, below it, the system's reason where the device
// noted one (a folder that is not there, a folder that takes no file);
// status positive.
void sayPlotFileNotOpened(int32_t& status);

// The screen page's letter unit (the screen text size in the plan
// window's units) and its base text height, by the text size mode, for a
// plan window of the current window.
struct ScreenLetters {
    float unit = 0.0f, base = 0.0f;
};
ScreenLetters screenLetters(double x0, double x1, double y0, double y1, bool utm);

// The current letter, the screen's at the page's base height, kept as the
// window's letter by which every device fits its texts (DRAW.fitLetter...).
void keepWindowLetter();
// The window's letter for a graphic exported without being shown: the
// one the screen page of its extent (rounded as the screen rounds it, a
// section at its exaggeration) would take in the current window; none
// while the window's size is not known.
void keepWindowLetterOf(double xmin, double xmax, double ymin, double ymax, float exaggeration, bool section);

}  // namespace COMPOSE
