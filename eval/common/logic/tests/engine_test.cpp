// The register engine on word shapes other than the KXR8857's, the write rule
// and the board chooser.
#include <gtest/gtest.h>

#include "kxeval/board.h"
#include "kxeval/register_model.h"
#include "kxeval/testing/recording_board.h"

namespace kxeval {
namespace {

// The enumerators follow the order of the layout's fields, so each one's value is its field's
// index. Count comes out as 4 and has to equal the number of fields, or FieldSetOf refuses the
// layout.
enum class Tx : std::size_t { R0Frac, R0N, R1Power, R3Test, Count };
enum class Other : std::size_t { A, Count };

// Holds when set(e, 1) compiles for the two types. This lets a static_assert state that a call
// must not compile.
template <class S, class E>
concept SettableWith = requires(S s, E e) { s.set(e, 1); };

RegisterLayout transmitterLayout()
{
    RegisterLayout l;
    // Words of 24 bits whose lowest 2 bits are the address, for 4 registers.
    l.shape = {24, 2, 4};
    // Each row gives the name, register, lowest bit, width and starting value. R0 N starts at bit
    // 14 and is 10 bits wide, so it ends at bit 23, the top of the word. Register 2 has no field
    // on purpose.
    l.fields = {{"R0 FRAC", 0, 2, 12, 0xFFF, FieldKind::Int32},
                {"R0 N", 0, 14, 10, 0x3FF, FieldKind::Int32},
                {"R1 power", 1, 2, 6, 0x3F, FieldKind::Int32},
                {"R3 test", 3, 23, 1, 1, FieldKind::Int32}};
    return l;
}

TEST(WordShape, TwentyFourBitWordsWithATwoBitAddress)
{
    const RegisterLayout l = transmitterLayout();
    ASSERT_EQ(l.check(), std::nullopt);
    FieldSetOf<Tx> f(l);
    // 0xFFF shifted by 2 is 0x3FFC and 0x3FF shifted by 14 is 0xFFC000; together they make
    // 0xFFFFFC.
    EXPECT_EQ(f.word(0), 0xFFFFFCu);            // both fields full, address 0
    EXPECT_EQ(f.word(1), (0x3Fu << 2) | 1u);
    EXPECT_EQ(f.word(2), 2u);                   // no fields: the address alone
    // Bit 23 is the one-bit field and the low 3 is the address.
    EXPECT_EQ(f.word(3), 0x800003u);
    EXPECT_EQ(f.word(4), 0u);                   // no such register
    EXPECT_FALSE(f.set(Tx::R0N, 0x400));        // one past the field: refused, neighbour kept
    EXPECT_EQ(f.word(0), 0xFFFFFCu);
    EXPECT_TRUE(f.set(Tx::R0Frac, 0));
    // Only R0 N is left: 0x3FF shifted by 14.
    EXPECT_EQ(f.word(0), 0xFFC000u);
}

TEST(WordShape, CheckRefusesFieldsOutsideTheShape)
{
    struct Case {
        const char* what;
        FieldSpec field;
        WordShape shape;
    };
    // Each row breaks one rule. A field of 5 bits from bit 20 would end at bit 24, one past the
    // word. The last row's field lies inside its 16 bits, so there it is the shape itself that is
    // refused.
    const Case cases[] = {
        {"into the 2 address bits", {"a", 0, 1, 2, 0, FieldKind::Int32}, {24, 2, 4}},
        {"past bit 23", {"a", 0, 20, 5, 0, FieldKind::Int32}, {24, 2, 4}},
        {"register 4 of 4", {"a", 4, 2, 2, 0, FieldKind::Int32}, {24, 2, 4}},
        {"more registers than 2 address bits hold", {"a", 0, 2, 2, 0, FieldKind::Int32}, {24, 2, 5}},
        {"a 16-bit word", {"a", 0, 4, 2, 0, FieldKind::Int32}, {16, 4, 16}},
    };
    for (const Case& c : cases) {
        RegisterLayout l;
        l.shape = c.shape;
        l.fields = {c.field};
        EXPECT_TRUE(l.check().has_value()) << c.what;
    }
    RegisterLayout constantOnAddress = transmitterLayout();
    // Bit 0 belongs to the address, so this constant would turn address 2 into 3.
    constantOnAddress.constants[2] = 1u;
    EXPECT_TRUE(constantOnAddress.check().has_value());
}

TEST(FieldSetOf, ALayoutOfAnotherFieldCountIsRefused)
{
    // One enumerator stands against four fields. The layout is a run-time value, so this mismatch
    // shows up as an exception, while a wrong enumeration is caught by the compiler.
    EXPECT_THROW(FieldSetOf<Other>{transmitterLayout()}, LayoutMismatch);
    // Another chip's enumeration does not even compile against FieldSetOf<Tx>.
    static_assert(SettableWith<FieldSetOf<Tx>, Tx>);
    static_assert(!SettableWith<FieldSetOf<Tx>, Other>);
}

TEST(Captions, TextsAndReadingThemBack)
{
    struct Case {
        std::uint32_t word;
        const char* caption;
        const char* suffix;
    };
    // The caption form is padded to at least five digits, so 0xC shows as 0x0000C, while the
    // suffix form has no padding. Both have to read back to the same word.
    for (const Case& c : {Case{0x80556214u, "0x80556214", "80556214h"}, Case{0xCu, "0x0000C", "Ch"},
                          Case{0x20CFu, "0x020CF", "20CFh"}, Case{0x102000u, "0x102000", "102000h"}}) {
        EXPECT_EQ(captionText(c.word), c.caption);
        EXPECT_EQ(hexSuffixText(c.word), c.suffix);
        EXPECT_EQ(captionWord(c.caption), c.word);
        EXPECT_EQ(captionWord(c.suffix), c.word);
    }
    EXPECT_EQ(captionWord(kDesignCaption), 0u);
}

struct Model : ::testing::Test {
    RegisterModelOf<Tx> m{transmitterLayout()};
    testing::RecordingBoard board{true};
    // Assembly goes from register 3 down to register 0.
    const int order[4] = {3, 2, 1, 0};
};

TEST_F(Model, AssemblyMarksChangedCaptionsAndAWriteClearsThemOnlyWhenItReached)
{
    // The result is a mask with bit n set when register n's caption text changed. On a fresh model
    // all four change, hence 0xF.
    EXPECT_EQ(assembleWords(m.fields, order, 0, m.display, m.selector), 0xFu);
    EXPECT_EQ(m.selector, 0);
    for (int r : order)
        EXPECT_TRUE(m.display.captions[static_cast<std::size_t>(r)].pending) << r;
    // Unchanged words keep their colour; a quiet register never turns pending.
    m.display.captions[1].pending = false;
    // Clearing the field takes register 3's word from 0x800003 to 0x00003, so its text really
    // changes.
    ASSERT_TRUE(m.fields.set(Tx::R3Test, 0));
    m.display.captions[3].pending = false;
    // The third argument is the mask of quiet registers. Register 3 is still reported as changed
    // and gets its new text, but its caption is not marked pending.
    EXPECT_EQ(assembleWords(m.fields, order, 1u << 3, m.display, m.selector), 1u << 3);
    EXPECT_FALSE(m.display.captions[1].pending);
    EXPECT_FALSE(m.display.captions[3].pending);
    EXPECT_EQ(m.display.captions[3].text, "0x00003");

    board.linkUp = false;
    // A write that fails still returns the word it tried. The caption stays pending, so the same
    // call can be repeated once the link is up.
    WriteResult r = writeCaption(m, 0, board);
    EXPECT_EQ(r.word, 0xFFFFFCu);
    EXPECT_FALSE(r.reached);
    EXPECT_TRUE(m.display.captions[0].pending);
    board.linkUp = true;
    r = writeCaption(m, 0, board);
    EXPECT_TRUE(r.reached);
    EXPECT_FALSE(m.display.captions[0].pending);
    // Only words that arrived are listed, so the failed attempt leaves no entry.
    EXPECT_EQ(board.reached, std::vector<std::uint32_t>{0xFFFFFCu});
}

TEST_F(Model, AReadbackThatDidNotReachTheBoardLeavesNoMeasurement)
{
    board.readAnswer = 0x2506;
    readBack(m, 0x1C7, board);
    EXPECT_TRUE(m.readbackReached);
    EXPECT_EQ(m.readbackWord, 0x2506u);
    board.linkUp = false;
    // The failed readback also wipes the earlier 0x2506, so an old answer can't be taken for a new
    // measurement.
    const WriteResult r = readBack(m, 0x1C7, board);
    EXPECT_FALSE(r.reached);
    EXPECT_FALSE(m.readbackReached);
    EXPECT_EQ(m.readbackWord, 0u);
}

TEST_F(Model, RawTextIsA32BitPatternOrRefused)
{
    struct Case {
        const char* text;
        std::optional<std::uint32_t> word;
    };
    // -1 is taken as its two's complement pattern. &H8000 is read as a signed 16-bit value,
    // -32768, and widening it fills the upper half: 0xFFFF8000. 4294967296 is 2^32, one past the
    // largest pattern.
    for (const Case& c : {Case{"4294967295", 0xFFFFFFFFu}, Case{"-1", 0xFFFFFFFFu}, Case{"&H8000", 0xFFFF8000u},
                          Case{"12", 12u}, Case{"4294967296", std::nullopt}, Case{"1e40", std::nullopt}}) {
        m.rawText = c.text;
        const WriteResult r = writeRawText(m, board);
        EXPECT_EQ(r.word, c.word) << c.text;
        // A message comes exactly when there is no word.
        EXPECT_EQ(r.messages.empty(), c.word.has_value()) << c.text;
    }
}

TEST(BoardChooser, WritesGoToTheChosenBoardAndNowhereBeforeAChoice)
{
    testing::RecordingBoard port(true), usb(true);
    // The chooser is given plain pointers, so the boards are declared first and outlive it. An
    // entry may have a null board.
    BoardChooser chooser({{"port", &port}, {"usb", &usb}, {"not built", nullptr}});
    // -1 means no choice yet. Writes and reads then report that they did not reach a board.
    EXPECT_EQ(chooser.chosen(), -1);
    EXPECT_FALSE(chooser.writeRegister(1));
    EXPECT_FALSE(chooser.readRegister(7).reached);
    ASSERT_TRUE(chooser.choose(0));
    EXPECT_TRUE(chooser.writeRegister(2));
    ASSERT_TRUE(chooser.choose(1));
    EXPECT_TRUE(chooser.writeRegister(3));
    chooser.macClose();
    EXPECT_FALSE(chooser.choose(2));  // an entry without a board reaches nothing
    // Choosing the entry without a board also ended the usb choice: word 4 reaches neither board.
    EXPECT_FALSE(chooser.writeRegister(4));
    EXPECT_FALSE(chooser.choose(7));
    EXPECT_EQ(port.reached, std::vector<std::uint32_t>{2});
    EXPECT_EQ(usb.reached, std::vector<std::uint32_t>{3});
    // The close went to the board that was chosen at that moment.
    EXPECT_EQ(usb.calls, (std::vector<std::string>{"write 00000003", "macclose"}));
}

TEST(Connection, TheMacIsClosedBeforeTheTargetWhenTheProgramAsks)
{
    testing::RecordingBoard board;
    std::vector<int> pauses;
    ConnectOptions options;
    // With this option the MAC is closed after the link opens and before the target is set up.
    options.macCloseFirst = true;
    // The caption passed in selects the direction: the connect caption connects and hands back the
    // disconnect caption. The lambda records the pauses in place of waiting, so the test can check
    // their lengths without taking 700 ms.
    const auto r = toggleConnection(kConnectCaption, board, [&](int ms) { pauses.push_back(ms); }, options);
    EXPECT_EQ(r.caption, kDisconnectCaption);
    EXPECT_EQ(board.calls, (std::vector<std::string>{"open", "macclose", "target", "chipsel 1"}));
    EXPECT_EQ(pauses, (std::vector<int>{500, 200}));
}

}  // namespace
}  // namespace kxeval
