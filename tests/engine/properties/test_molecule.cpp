#include "BWArrayCP.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "properties/atoms.h"
#include "document/document.h"
#include "host/fontFaces.h"
#include "properties/fontNames.h"
#include "properties/molecule.h"
#include "properties/property.h"
#include "styles/style.h"
#include "TestStyles.h"

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const Molecule *molecule)
{
    return {molecule->buffer, molecule->buffer + molecule->usedBytes};
}

struct Atom
{
    int32_t propType;
    uint32_t atomId;
    uint32_t value;  // the first four value bytes
    friend bool operator==(const Atom &, const Atom &) = default;
};

std::vector<Atom> Atoms(const Molecule *molecule)
{
    std::vector<Atom> atoms;
    for (uint32_t offset = 0; offset < molecule->usedBytes;) {
        AtomView view;
        offset = ReadAtom(molecule, offset, &view);
        uint32_t value = 0;
        std::memcpy(&value, view.value, std::min<uint32_t>(4, view.length - 2));
        atoms.push_back({view.propType, view.atomId, value});
    }
    return atoms;
}

// A record of a type whose every atom field holds a random value, flags 0 or 1.
PropertyRecord RandomRecord(int32_t propType, std::mt19937 &random)
{
    PropertyRecord record;
    SetBaseProperties(propType, &record);
    for (uint32_t id = 1; id < AtomCount(propType); ++id) {
        const AtomDescriptor *atom = AtomDescriptorFor(propType, id);
        uint8_t *field = record.props.bytes + atom->fieldOffset;
        switch (atom->kind) {
        case AtomKind::NoField:
        case AtomKind::Tab:
        case AtomKind::TextBoxes:
            break;
        case AtomKind::Flag:
            field[0] = uint8_t(random() & 1);
            break;
        case AtomKind::RelativeSize:
            record.props.charProps.relativeSize = int16_t(int(random() % 7) - 3);
            break;
        case AtomKind::Text: {
            uint16_t text[5] = {uint16_t(random() % 5)};
            for (uint16_t i = 1; i <= text[0]; ++i)
                text[i] = uint16_t(u'a' + random() % 26);
            std::memcpy(field, text, sizeof text);
            break;
        }
        default:
            if (atom->width == 1)
                field[0] = uint8_t(random() % 11);  // counts of one-byte fields stay small
            else
                for (uint32_t i = 0; i < atom->width; ++i)
                    field[i] = uint8_t(random());
            break;
        }
    }
    if (propType == kPropChar || propType == kPropPara || propType == kPropChapter
        || propType == kPropTable || propType == kPropList)
        std::memset(record.props.bytes, 0, sizeof(uint16_t));  // no style of their own
    if (propType == kPropPara) {
        ParaProperties &paragraph = record.props.paraProps;
        std::set<uint32_t> positions;
        const size_t count = random() % 12;
        while (positions.size() < count)
            positions.insert(uint32_t(random() % 20) * 36000);
        paragraph.tabCount = uint16_t(positions.size());
        size_t i = 0;
        for (uint32_t position : positions)
            paragraph.tabs[i++] = position | (uint32_t(random() % 4) << 29);
    }
    return record;
}

} // namespace

using MoleculeTest = EngineTest;

TEST(Molecules, AtomBytesFollowTheLayout)
{
    const uint8_t on = 1;
    const int32_t indent = 457200;  // 0x0006F9F0
    MoleculePtr molecule(NewMolecule(kPropPara, 18, &indent));
    ASSERT_TRUE(molecule);
    ASSERT_TRUE(AddAtomToMolecule(molecule.get(), kPropChar, 3, &on));
    const uint16_t prefix[5] = {2, u'-', u' ', 0, 0};
    ASSERT_TRUE(AddAtomToMolecule(molecule.get(), kPropPara, 15, prefix));
    EXPECT_EQ(molecule->atomCount, 3u);
    EXPECT_EQ(molecule->capacity, 256u);
    EXPECT_EQ(Bytes(molecule.get()), (std::vector<uint8_t>{
                                         0x03, 0x40, 0x01, 0x00,  // character bold, a widened byte
                                         0x0F, 0xC1, 0x02, 0x00, '-', 0x00, ' ', 0x00, 0x00, 0x00,
                                         0x00, 0x00,  // paragraph prefix, 12 bytes
                                         0x12, 0x61, 0xF0, 0xF9, 0x06, 0x00,  // left indent
                                     }));
}

TEST(Molecules, AtomsSortByTypeIdAndTabPosition)
{
    const int32_t centred = 1;
    MoleculePtr molecule(NewMolecule(kPropPara, 3, &centred));
    const uint8_t on = 1;
    ASSERT_TRUE(AddAtomToMolecule(molecule.get(), kPropChar, 3, &on));
    const uint32_t far = 144000, near = 72000, nearRight = 72000 | (3u << 29);
    ASSERT_TRUE(AddAtomToMolecule(molecule.get(), kPropPara, kParaAtomSetTab, &far));
    ASSERT_TRUE(AddAtomToMolecule(molecule.get(), kPropPara, kParaAtomSetTab, &near));
    ASSERT_TRUE(AddAtomToMolecule(molecule.get(), kPropPara, kParaAtomSetTab, &nearRight));
    ASSERT_TRUE(AddAtomToMolecule(molecule.get(), kPropPara, kParaAtomDeleteTab, &near));
    const int32_t left = 0;
    ASSERT_TRUE(AddAtomToMolecule(molecule.get(), kPropPara, 3, &left));  // replaces the value
    EXPECT_EQ(Atoms(molecule.get()), (std::vector<Atom>{{kPropChar, 3, 1},
                                                        {kPropPara, 3, 0},
                                                        {kPropPara, 23, near},
                                                        {kPropPara, 24, nearRight},
                                                        {kPropPara, 24, far}}));
    EXPECT_EQ(molecule->atomCount, 5u);
}

TEST(Molecules, BufferGrowsAndCopiesKeepTheAtoms)
{
    MoleculePtr molecule(EmptyMolecule());
    for (uint32_t i = 100; i-- > 0;) {
        const uint32_t tab = i * 1000;
        ASSERT_TRUE(AddAtomToMolecule(molecule.get(), kPropPara, kParaAtomSetTab, &tab));
    }
    EXPECT_EQ(molecule->usedBytes, 600u);
    EXPECT_GE(molecule->capacity, 600u);
    const std::vector<Atom> atoms = Atoms(molecule.get());
    ASSERT_EQ(atoms.size(), 100u);
    for (uint32_t i = 0; i < 100; ++i)
        EXPECT_EQ(atoms[i].value, i * 1000);

    MoleculePtr copy(CopyMolecule(molecule.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->capacity, 600u);
    EXPECT_EQ(Bytes(copy.get()), Bytes(molecule.get()));

    MoleculePtr empty(EmptyMolecule());
    EXPECT_EQ(CopyMolecule(empty.get()), nullptr);
}

TEST_F(MoleculeTest, DifferencesTurnOneRecordIntoTheOther)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    std::mt19937 random(9);
    for (int32_t propType : {kPropChar, kPropPara, kPropChapter, kPropFrame, kPropTable, kPropList,
                             kPropBorder, kPropDoc}) {
        for (int pair = 0; pair < 200; ++pair) {
            const PropertyRecord a = RandomRecord(propType, random);
            PropertyRecord b = RandomRecord(propType, random);
            MoleculePtr molecule(MoleculeWithDifferences(a, b));
            ASSERT_TRUE(molecule);
            ApplyMoleculeToProps(document.get(), kNoCp, &b, molecule.get());
            ASSERT_TRUE(PropertyRecordsEqual(a, b)) << "type " << propType << " pair " << pair;
            MoleculePtr none(MoleculeWithDifferences(a, b));
            EXPECT_EQ(none->atomCount, 0u);
        }
    }
}

TEST(Molecules, DifferencesOfFlagsAndMarks)
{
    PropertyRecord a;
    SetBaseProperties(kPropChar, &a);
    PropertyRecord b = a;
    b.props.charProps.marked = 1;
    MoleculePtr marked(MoleculeWithDifferences(a, b));
    EXPECT_EQ(Atoms(marked.get()), (std::vector<Atom>{{kPropChar, 6, 0}}));
    a.props.charProps.bold = 1;
    b = a;
    b.props.charProps.bold = 2;
    MoleculePtr bold(MoleculeWithDifferences(a, b));
    EXPECT_EQ(bold->atomCount, 0u);
}

TEST_F(MoleculeTest, AtomsWithRulesOfTheirOwn)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    PropertyRecord paragraph;
    SetBaseProperties(kPropPara, &paragraph);
    PropertyRecord characters;
    SetBaseProperties(kPropChar, &characters);
    characters.props.charProps.quarto = 12 * 4;

    // Short forms written by readers: one signed byte in a 4-byte entry.
    MoleculePtr molecule(EmptyMolecule());
    const uint8_t shortEntries[] = {0x1A, 0x41, 0x03, 0x00,   // line style 3
                                    0x1B, 0x41, 0x02, 0x00};  // line width 2 points
    std::memcpy(molecule->buffer, shortEntries, sizeof shortEntries);
    molecule->usedBytes = sizeof shortEntries;
    molecule->atomCount = 2;
    ApplyMoleculeToProps(doc, kNoCp, &paragraph, molecule.get());
    EXPECT_EQ(paragraph.props.paraProps.borderInfo.lineStyle, 3);
    EXPECT_EQ(paragraph.props.paraProps.borderInfo.lineWidth, 2 * 12700);

    // A prefix as a count byte and one-byte characters; 165 is a bullet.
    const uint8_t bytePrefix[10] = {2, 165, ' '};
    molecule.reset(NewMolecule(kPropPara, 15, bytePrefix));
    ApplyMoleculeToProps(doc, kNoCp, &paragraph, molecule.get());
    const uint16_t bullet[5] = {2, 0x2022, u' ', 0, 0};
    EXPECT_EQ(std::memcmp(paragraph.props.paraProps.prefix, bullet, sizeof bullet), 0);

    // Tabs: set keeps order, add inserts before an equal position, a full list drops its last.
    molecule.reset(EmptyMolecule());
    for (uint32_t i = 0; i < 25; ++i) {
        const uint32_t tab = (i + 1) * 10000;
        ASSERT_TRUE(AddAtomToMolecule(molecule.get(), kPropPara, kParaAtomSetTab, &tab));
    }
    ApplyMoleculeToProps(doc, kNoCp, &paragraph, molecule.get());
    ASSERT_EQ(paragraph.props.paraProps.tabCount, 25);
    const uint32_t early = 5000, equal = 20000 | (1u << 29);
    molecule.reset(NewMolecule(kPropPara, kParaAtomSetTab, &early));
    ApplyMoleculeToProps(doc, kNoCp, &paragraph, molecule.get());
    molecule.reset(NewMolecule(kPropPara, kParaAtomAddTab, &equal));
    ApplyMoleculeToProps(doc, kNoCp, &paragraph, molecule.get());
    const ParaProperties &tabs = paragraph.props.paraProps;
    EXPECT_EQ(tabs.tabCount, 25);
    EXPECT_EQ(tabs.tabs[0], early);
    EXPECT_EQ(tabs.tabs[1], 10000u);
    EXPECT_EQ(tabs.tabs[2], equal);
    EXPECT_EQ(tabs.tabs[3], 20000u);
    EXPECT_EQ(tabs.tabs[24], 230000u);
    molecule.reset(NewMolecule(kPropPara, kParaAtomDeleteTab, &equal));
    ApplyMoleculeToProps(doc, kNoCp, &paragraph, molecule.get());
    EXPECT_EQ(tabs.tabs[2], 20000u);
    molecule.reset(NewMolecule(kPropPara, kParaAtomClearTabs, nullptr));
    ApplyMoleculeToProps(doc, kNoCp, &paragraph, molecule.get());
    EXPECT_EQ(tabs.tabCount, 0);
    EXPECT_EQ(tabs.tabs[0], 0u);

    // Size steps and relative sizes.
    const uint16_t up = 1;
    const int16_t smaller = -2;
    molecule.reset(NewMolecule(kPropChar, 19, &up));
    ASSERT_TRUE(AddAtomToMolecule(molecule.get(), kPropChar, 10, &smaller));
    ApplyMoleculeToProps(doc, kNoCp, &characters, molecule.get());
    EXPECT_EQ(characters.props.charProps.quarto, StepOffsetFontSize(12, 1) * 4);
    EXPECT_EQ(characters.props.charProps.relativeSize, -2);
}

TEST_F(MoleculeTest, CharacterStyleZeroTakesTheParagraphStylesCharacters)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    const uint32_t list1 = AddParagraphStyle(doc, QStringLiteral("list 1"),
                                             [](ParaProperties &, CharProperties &text) { text.bold = 1; },
                                             0, kNoStyle, 21);
    ASSERT_NE(list1, kNoIndex);
    const StyleEntry entry = StyleEntryAt(doc, list1);
    doc->paraRuns->replaceEntryAtIndex(0, &entry.firstFormatting);
    doc->paraCacheIndex = kNoPropertyIndex;

    PropertyRecord record;
    SetBaseProperties(kPropChar, &record);
    const uint16_t none = 0;
    MoleculePtr molecule(NewMolecule(kPropChar, kAtomStyle, &none));
    ApplyMoleculeToProps(doc, 0, &record, molecule.get());
    EXPECT_EQ(record.props.charProps.bold, 1);
    PropertyRecord normal;
    SetBaseProperties(kPropChar, &normal);
    ApplyMoleculeToProps(doc, kNoCp, &normal, molecule.get());
    EXPECT_EQ(normal.props.charProps.bold, 0);
}

TEST_F(MoleculeTest, TurningATraitOffSwitchesToThePlainFace)
{
    SetFontFaceLookup([](const QString &name, bool bold) -> QString {
        const QString trait = bold ? QStringLiteral(" Bold") : QStringLiteral(" Italic");
        return name.endsWith(trait) ? name.chopped(trait.size()) : QString();
    });
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    PropertyRecord record;
    SetBaseProperties(kPropChar, &record);
    record.props.charProps.fontIndex = uint16_t(IndexOfFont(QStringLiteral("Serif Italic")));
    record.props.charProps.italic = 1;
    const uint8_t off = 0;
    MoleculePtr italicOff(NewMolecule(kPropChar, 4, &off));
    MoleculePtr boldOff(NewMolecule(kPropChar, 3, &off));
    ApplyMoleculeToProps(document.get(), kNoCp, &record, boldOff.get());
    EXPECT_EQ(FontNamesSnapshot()->at(record.props.charProps.fontIndex), QStringLiteral("Serif Italic"));
    ApplyMoleculeToProps(document.get(), kNoCp, &record, italicOff.get());
    EXPECT_EQ(FontNamesSnapshot()->at(record.props.charProps.fontIndex), QStringLiteral("Serif"));
    EXPECT_EQ(record.props.charProps.italic, 0);
}

TEST(Molecules, ClearAndValuesOfCharacterAtoms)
{
    PropertyRecord record;
    SetBaseProperties(kPropChar, &record);
    record.props.charProps.relativeSize = -3;
    record.props.charProps.fontIndex = 0xFFFE;
    record.props.charProps.underline = 5;
    EXPECT_EQ(PropertyValueForAtom(record, 10), -3);
    EXPECT_EQ(PropertyValueForAtom(record, 11), -2);  // two bytes, sign-extended
    EXPECT_EQ(PropertyValueForAtom(record, 5), 5);
    EXPECT_EQ(PropertyValueForAtom(record, 20), 0);

    MoleculePtr clear(ClearMolecule());
    EXPECT_EQ(Atoms(clear.get()),
              (std::vector<Atom>{{kPropChar, 3, 0}, {kPropChar, 4, 0}, {kPropChar, 5, 0},
                                 {kPropChar, 8, 0}, {kPropChar, 9, 0}, {kPropChar, 17, 0},
                                 {kPropChar, 21, 0}}));
}
