#pragma once
// What the screens laid over another share: their background is the
// opener's whole picture with one full-screen picture blended over it.

#include <cstdint>

struct CtrlInfo;
class CBaseGame;
class CDIBImage;
class CDIBSprite;

// The opener's picture into `target`, then cell 0 of `picture` (if any) at (0, 0).
void PaintOverOpener(CBaseGame* opener, CDIBSprite* picture, CDIBImage* target);
// Reads `name` from the sprite cache into `picture`; false after the read
// error box naming `object` and the picture.
bool ReadPicture(const char* object, const char* name, CDIBSprite*& picture);
// Gives `picture` back to the sprite cache and forgets it.
void GiveBackPicture(CDIBSprite*& picture);
// The arrow keys and Tab give the focus to control `id` when no control of
// `screen` has it, so that a screen laid over another can be played with the
// keyboard alone; from there the navigation rows take over. Called after the
// controls' Move, so that the request is applied in the same frame.
void FocusOnNavigationKey(CBaseGame* screen, int32_t id);
// The record of a set-up table's button: the button template with the parts
// image and hit map, id, hit number, place, the first five state cells and
// the navigation table (only the rows the table gave are looked at).
void MakeButtonRecord(CtrlInfo& info, const char* parts, const char* hitMap, int32_t id, int32_t hitNo,
                      const int32_t (&pos)[2], const int32_t* cells, const int32_t (*jump)[5]);
