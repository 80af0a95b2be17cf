/*
 * Describes the fields of a text that stands in the world. None of them holds a position, since
 * the text takes its place from the object that carries it.
 */
#include "engine/gui/TextMesh.h"

namespace rm {

RM_DESCRIBE(TextMesh, "TextMesh") {
    c.about("A text shown in the world at its object's place (a sign, a read-out).");
    c.field("text", &TextMesh::text).means("the text shown");
    c.field("color", &TextMesh::color).means("red, green, blue, alpha from 0 to 1");
    c.field("fontSize", &TextMesh::fontSize).means("text size against the font's own 13, with characterSize; 0 the font's own");
    c.field("characterSize", &TextMesh::characterSize).means("size: at 1 and the font's own size a line is about a metre high");
    c.field("anchor", &TextMesh::anchor).means("which point of the text sits at the object's position");
}

}  // namespace rm
