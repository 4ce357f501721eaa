#pragma once
// The pages of a descriptor that names several images (a multi-texture JSON file, a
// libGDX atlas, a Godot sheet): picking one by its image. Portable.

#include <string>

#include "record/sprite.h"

// Whether two image paths have the same file name (after the last '/' or '\\'),
// without regard to ASCII letter case: a descriptor names its images relative to
// itself, the caller has a path of its own.
bool SameImageName(const std::string& a, const std::string& b);

// The index of the page whose image has the file name of `imageName`, or -1.
int PageOfImage(const Descriptor& descriptor, const std::string& imageName);

// Keeps the sprites that lie on page `page` alone, in their order (their `page`
// stays as it was; `pages` keeps every page).
void KeepPage(Descriptor& descriptor, int page);

// The page a sheet shows: the page of `imageName` when there is one, else the
// first. A descriptor of one page (or none) is left whole.
void KeepPageOfImage(Descriptor& descriptor, const std::string& imageName);
