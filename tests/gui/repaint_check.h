// The check every step of a window test gets: once the program has taken in
// a step (a click, a key, a pointer move, an event or a picture handed to
// it), each of its windows on the screen must show what a fresh full repaint
// of that window shows. A change the program draws only in its state, not
// on the screen (a count sentence, a box, an icon, a mark not repainted),
// then fails the step it came with, and the two pictures and their
// difference are left in the tests' output folder.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <string>

namespace guitest {

// The pixels of a rectangle of the screen as the X server shows them, read
// through the program's own connection once the server has carried out
// everything the program sent (the part off the screen is black).
wxImage GrabScreen(const wxRect& area);

// The screen between two ticks of a test's clock, which runs no event loop
// of its own: the loop runs until it is quiet (the toolkit lays out, resizes
// and draws what the tick asked for; no timer on the manual clock ticks
// meanwhile), then the X server carries out what it was sent.
void ShowWhatTheTickDid();

// The program's windows on the screen against a full repaint of each, after
// `step` (named in the failure). Nothing is checked while a RepaintCheckOff
// lives. Returns false, and fails the test, when a window differs.
bool CheckScreenAsRepainted(const std::string& step);

// The pixels of the two pictures that differ to the eye (by more than a few
// levels of a colour), and a picture of them (the differing pixels red on a
// light grey copy of `a`) when `difference` is given.
int ImageDifference(const wxImage& a, const wxImage& b, wxImage* difference = nullptr);

// While one lives the steps go unchecked: for a test that counts the paints
// a step makes, which the check's repaint would add to.
class RepaintCheckOff {
public:
    RepaintCheckOff();
    ~RepaintCheckOff();
    RepaintCheckOff(const RepaintCheckOff&) = delete;
    RepaintCheckOff& operator=(const RepaintCheckOff&) = delete;
};

} // namespace guitest
