#pragma once

#include "BridgeTest.h"
#include "UndoEditTest.h"

#include <string_view>
#include <vector>

// A bridge document whose body is made from markup (tags for kinks), for the
// editing commands; the beeps they sound are counted.
class EditCommandTest : public BridgeTest
{
public:
    void SetUp() override;
    void TearDown() override;

    // Makes the document; with autoList it starts lists from a typed list
    // character and Tab, as a text note does with the user's preference on.
    LBDocument *MakeMarkupDocument(std::u16string_view markup, bool autoList = false);
    // The same with the body of a test document (its last paragraph mark left out).
    LBDocument *MakeDocumentFrom(LumaretDocPtr source, bool autoList = false);
    LumaretDoc *doc() const { return document->lumaretDoc(); }
    // The cp of a body offset.
    static int32_t At(int32_t offset) { return kBodyStart + offset; }
    // Makes the paragraphs of the body offsets [first, limit) a list (an
    // insertion point makes an empty one) started by the list character;
    // answers the list.
    KnotInfo MakeList(int32_t first, int32_t limit, char16_t listCharacter = u'*');
    // The knot of the type at a body offset.
    KnotInfo KnotAt(int32_t offset, uint32_t knotType) const;

    int beeps = 0;
};

// What an undo must give back: text, runs and knots, the kinks' data included.
struct FullState
{
    DocumentState state;
    std::vector<KinkEntry> kinks;
    bool operator==(const FullState &other) const;
};

FullState FullStateOf(const LumaretDoc *document);
