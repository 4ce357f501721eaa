#pragma once
// ReadXmlAtlas: the XML texture atlases. Portable; no exception leaves it.
//
// Both have the root element <TextureAtlas> (attributes imagePath, the sheet image
// relative to the file; width and height, the sheet's size) with one child element
// per sprite:
//  - Sparrow / Starling: <SubTexture name x y width height [rotated]
//    [frameX frameY frameWidth frameHeight]>. width and height are the piece as it
//    lies on the sheet: a rotated sprite (rotated="true", turned 90 degrees
//    clockwise) is height x width upright. frameX, frameY (zero or negative) place
//    the untrimmed frame from the piece: left = -frameX, top = -frameY; frameWidth,
//    frameHeight are the source size.
//  - the generic form: <sprite n x y w h [r="y"] [oX oY oW oH] [pX pY]>. w and h
//    are upright, also for a rotated sprite; oX, oY are left and top inside the
//    source of size oW x oH.
// Trim is stated where the source size is (frameWidth and frameHeight; oW and oH).
// Numbers may be written with a fraction or as "-0" and are cut to their integer
// part. Attribute values may be in single or double quotes, in any order; names
// come with references decoded. A comment or white space may stand before the XML
// declaration. Other children of the root, and the pivot attributes, carry nothing
// here.
//
// Any content whose root element is not <TextureAtlas> (or that is no XML before
// its root) is NotThisFormat. An atlas that breaks XML's rules, or whose sprite
// element lacks a name or one of x, y and the size, or holds a value that is no
// number, is Refused with the line. Bounds: XmlPull's (1 GiB, 64 levels, names of
// 4096 bytes).

#include <cstddef>

#include "formats/formatread.h"

FormatRead ReadXmlAtlas(const char* bytes, size_t size);
