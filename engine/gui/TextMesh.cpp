#include "engine/gui/TextMesh.h"

namespace rm {

RM_DESCRIBE(TextMesh, "TextMesh") {
    c.field("text", &TextMesh::text);
    c.field("color", &TextMesh::color);
    c.field("fontSize", &TextMesh::fontSize);
    c.field("characterSize", &TextMesh::characterSize);
    c.field("anchor", &TextMesh::anchor);
}

}  // namespace rm
