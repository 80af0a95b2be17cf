#include "engine/gui/TextMesh.h"

namespace rm {

RM_DESCRIBE(TextMesh, "TextMesh") {
    c.about("A text shown in the world at its object's place (a sign, a read-out).");
    c.field("text", &TextMesh::text);
    c.field("color", &TextMesh::color);
    c.field("fontSize", &TextMesh::fontSize);
    c.field("characterSize", &TextMesh::characterSize);
    c.field("anchor", &TextMesh::anchor);
}

}  // namespace rm
