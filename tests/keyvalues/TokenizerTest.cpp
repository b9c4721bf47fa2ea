// Tokens: bare, quoted, punctuation, comments, escapes and the size bound.
#include <string>
#include <utility>
#include <vector>

#include "keyvalues/EscapeTables.h"
#include "keyvalues/ParseState.h"
#include "keyvalues/Tokenizer.h"
#include "support/KeyValuesFixture.h"

namespace {

using Token = std::pair<std::string, bool>;  // text (to its terminator), quoted

// Runs texts through a ParseCursor and compares the tokens that come out, each with its text and
// whether it was quoted. The Tokens helper sets the escape flag on a root, wraps the bytes in a
// TextBuffer and calls ReadToken until it gives null. Calls within one test share m_state, so a
// test can set the file name for errors beforehand or look at the raw token bytes afterwards. The
// last two tests use TextBuffer and the escape tables directly.
class TokenizerTest : public hxtest::KeyValuesTest {
protected:
    std::vector<Token> Tokens(const std::string& text, bool escapes = false, bool* endReached = nullptr) {
        auto* root = new hx::KeyValues("unused");
        Own(root);
        // Has to be set before reading starts, because the first quoted token chooses the
        // conversion.
        root->SetUsesEscapes(escapes);
        // The size is passed along so that a 0 byte inside the text is data and not its end.
        hx::TextBuffer buffer(text.data(), static_cast<int>(text.size()));
        hx::ParseCursor cursor(root, &buffer, m_state);
        std::vector<Token> tokens;
        bool quoted = false;
        while (const char* token = cursor.ReadToken(quoted)) {
            // Copies the text up to its first 0 byte, before the next read can overwrite it.
            // tokenLength must agree with that count even where raw bytes follow the 0.
            tokens.emplace_back(token, quoted);
            EXPECT_EQ(cursor.tokenLength, tokens.back().first.size());
            // A 0 byte where a token starts gives an empty token, not null, so the bound keeps a
            // read that makes no progress from looping for ever.
            if (tokens.size() > 1000) break;
        }
        if (endReached) *endReached = buffer.EndReached();
        return tokens;
    }
    hx::ParseState m_state;
};

std::vector<Token> Bare(std::initializer_list<const char*> texts) {
    std::vector<Token> tokens;
    for (const char* t : texts) tokens.emplace_back(t, false);
    return tokens;
}

TEST_F(TokenizerTest, PunctuationSplitsBareTokens) {
    EXPECT_EQ(Tokens("key{ a=b }"), Bare({"key", "{", "a", "=", "b", "}"}));
    EXPECT_EQ(Tokens("\r\n\t a\r\nb\v\fc  "), Bare({"a", "b", "c"}));
    EXPECT_EQ(Tokens(""), Bare({}));
    EXPECT_EQ(Tokens(" \n\t"), Bare({}));
    // A quote ends a bare token with no blank between them, and a bare token may follow the
    // closing quote directly.
    EXPECT_EQ(Tokens("x\"y z\"w"), (std::vector<Token>{{"x", false}, {"y z", true}, {"w", false}}));
}

TEST_F(TokenizerTest, QuotedTokensHoldAnything) {
    EXPECT_EQ(Tokens("\"a b\n{ } = // c\" next"),
              (std::vector<Token>{{"a b\n{ } = // c", true}, {"next", false}}));
    // An empty quoted token must come back as an empty string, not as the null that ends the loop
    // in Tokens.
    EXPECT_EQ(Tokens("\"\""), (std::vector<Token>{{"", true}}));
    bool end = false;
    EXPECT_EQ(Tokens("k \"runs to the end", false, &end),
              (std::vector<Token>{{"k", false}, {"runs to the end", true}}));
    EXPECT_TRUE(end);
}

TEST_F(TokenizerTest, CommentsOnlyWhereATokenMayStart) {
    // In b//c the slashes lie inside a token and are text; //x follows a blank, so it is skipped
    // up to the end of the data.
    EXPECT_EQ(Tokens("// first\na // after\nb//c a/b //x"), Bare({"a", "b//c", "a/b"}));
    EXPECT_EQ(Tokens("// only a comment"), Bare({}));
    EXPECT_EQ(Tokens("/* not */ x /"), Bare({"/*", "not", "*/", "x", "/"}));
    EXPECT_EQ(Tokens("//\n//\n\"q\""), (std::vector<Token>{{"q", true}}));
}

TEST_F(TokenizerTest, EscapesDependOnTheRootsFlag) {
    const std::string path = "\"sound\\weapons\\fire.wav\"";
    // Without the flag the backslashes are kept. With it, the one before fire.wav would turn into
    // a form feed.
    EXPECT_EQ(Tokens(path), (std::vector<Token>{{"sound\\weapons\\fire.wav", true}}));
    // The C-string conversion: known escapes decode, others give a 0 byte.
    EXPECT_EQ(Tokens("\"a\\tb\"", true), (std::vector<Token>{{"a\tb", true}}));
    EXPECT_EQ(Tokens("\"\\n\\t\\v\\b\\r\\f\\a\\\\\\?\\'\\\"\"", true),
              (std::vector<Token>{{"\n\t\v\b\r\f\a\\?'\"", true}}));
    // The unknown \q gives a 0 byte that ends the text after a, but reading goes on to the closing
    // quote, so b is not left over as a token.
    EXPECT_EQ(Tokens("\"a\\qb\" next", true), (std::vector<Token>{{"a", true}, {"next", false}}));
    EXPECT_EQ(std::string(m_state.m_Token, 0, 0), "");
    // Read again without a further token, since next would have replaced the bytes. Only the
    // backslash is used up by the unknown escape, which leaves a, 0, q, b.
    Tokens("\"a\\qb\"", true);
    EXPECT_EQ(std::string(m_state.m_Token, 4), std::string("a\0qb", 4));
    // Without escapes a quote always ends the string; DEL reads as 0.
    EXPECT_EQ(Tokens("\"a\\\"b\""), (std::vector<Token>{{"a\\", true}, {"b", false}, {"", true}}));
    // The literal is split because b would otherwise be read as another digit of the hex escape.
    EXPECT_EQ(Tokens("\"a\x7F" "b\" c"), (std::vector<Token>{{"a", true}, {"c", false}}));
    // A trailing escape byte at the end of the data.
    EXPECT_EQ(Tokens("\"ab\\", true), (std::vector<Token>{{"ab", true}}));
}

TEST_F(TokenizerTest, ControlAndHighBytesAreTokenCharacters) {
    std::string bytes;
    // The values 1 to 255 without blanks, quote, braces and equals sign must form a single token,
    // with DEL and the backslash kept as they are.
    for (int c = 1; c < 256; ++c)
        if (!(c >= 9 && c <= 13) && c != ' ' && c != '"' && c != '{' && c != '}' && c != '=')
            bytes += static_cast<char>(c);
    EXPECT_EQ(Tokens(bytes), (std::vector<Token>{{bytes, false}}));
    // A 0 byte ends a bare token and, where one starts, gives an empty one.
    std::vector<Token> tokens = Tokens(std::string("ab\0cd", 5));
    ASSERT_GE(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], Token("ab", false));
    EXPECT_EQ(tokens[1], Token("", false));
}

// A raw 0 byte inside quotes ends the token's text, as an escaped one does,
// wherever it lies in the 16-byte steps of the scan, with escapes or not.
TEST_F(TokenizerTest, AZeroByteEndsAQuotedTokensText) {
    for (bool escapes : {false, true}) {
        for (std::size_t at : {0u, 1u, 5u, 15u, 16u, 17u, 40u}) {
            // Counted from the byte after the opening quote, 15 is the last place in one 16-byte
            // step and 16 the first in the next. The 0 is added as a counted string because a
            // plain literal would stop at it.
            std::string text = "\"" + std::string(at, 'q') + std::string(1, '\0') + "rest\" next";
            EXPECT_EQ(Tokens(text, escapes), (std::vector<Token>{{std::string(at, 'q'), true}, {"next", false}}))
                << escapes << " at " << at;
        }
    }
}

// Blanks and a quoted token wherever they fall in the 16-byte windows of the
// scan: the data ending right after the token or going on, a brace or a
// bare token next, and a DEL or a 0 byte ending the token's text. A quoted
// token goes first, since the first one chooses the conversion.
TEST_F(TokenizerTest, QuotedTokensAfterBlanksOfEveryLength) {
    const char blanks[] = " \t\n\r\v\f";
    const Token first{"p", true};
    // The quoted p takes three bytes, so the second token's text starts at offsets 4 to 24 and
    // meets each position of a 16-byte window; lengths up to 20 carry it across a boundary.
    for (std::size_t lead = 0; lead <= 20; ++lead) {
        std::string space = "\"p\"";
        for (std::size_t i = 0; i < lead; ++i) space += blanks[i % 6];
        for (std::size_t length = 0; length <= 20; ++length) {
            const std::string name(length, 'n');
            const std::string quoted = space + "\"" + name + "\"";
            const Token token{name, true};
            EXPECT_EQ(Tokens(quoted), (std::vector<Token>{first, token})) << lead << " " << length;
            EXPECT_EQ(Tokens(quoted + "}"), (std::vector<Token>{first, token, {"}", false}})) << lead << " " << length;
            EXPECT_EQ(Tokens(quoted + " next"), (std::vector<Token>{first, token, {"next", false}}))
                << lead << " " << length;
            for (char stop : {'\x7f', '\0'})
                EXPECT_EQ(Tokens(space + "\"" + name + stop + "rest\" x"),
                          (std::vector<Token>{first, token, {"x", false}}))
                    << lead << " " << length << " " << int(stop);
        }
    }
}

TEST_F(TokenizerTest, EveryStopByteEndsABareTokenWhereverItLies) {
    const char stops[] = {'\0', '"', '{', '}', '=', ' ', '\t', '\n', '\v', '\f', '\r'};
    for (char stop : stops) {
        // Starts at 1, as a stop byte at 0 would leave no bare token before it. Only the first
        // token is compared, because what follows depends on the byte: a quote opens a string, a
        // brace is a token itself.
        for (std::size_t at = 1; at < 40; ++at) {
            std::string text = std::string(at, 'k') + stop + std::string(40, 'k');
            std::vector<Token> tokens = Tokens(text);
            ASSERT_FALSE(tokens.empty());
            EXPECT_EQ(tokens[0], Token(std::string(at, 'k'), false)) << int(stop) << " at " << at;
        }
    }
}

TEST_F(TokenizerTest, LongTokensAreCutTo32767Bytes) {
    m_state.m_Errors.m_FileName = "long.txt";
    std::string bare(40000, 'b');
    // The 7233 bytes over the limit are dropped rather than returned as a second token, so next
    // comes straight after the cut one.
    std::vector<Token> tokens = Tokens(bare + " next");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].first, bare.substr(0, 32767));
    EXPECT_EQ(tokens[1].first, "next");
    EXPECT_EQ(Printed(), "KeyValues Error:  ReadToken overflow in file long.txt\n\n");

    Host().ClearPrints();
    std::string quoted(40000, 'q');
    tokens = Tokens("\"" + quoted + "\" after");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].first, quoted.substr(0, 32767));
    EXPECT_EQ(tokens[1].first, "after");
    EXPECT_EQ(Printed(), "");  // cut without a message
    // Exactly 32767 bytes still fit, quoted or bare, and print nothing.
    tokens = Tokens("\"" + std::string(32767, 'x') + "\"");
    EXPECT_EQ(tokens[0].first.size(), 32767u);
    EXPECT_EQ(Tokens(std::string(32767, 'y'))[0].first.size(), 32767u);
    EXPECT_EQ(Printed(), "");
}

TEST(TextBuffer, ReadsStopAtTheEnd) {
    const char data[] = "ab";
    hx::TextBuffer buffer(data, 2);
    EXPECT_TRUE(buffer.CanPeek(0, 2));
    EXPECT_FALSE(buffer.CanPeek(1, 2));
    EXPECT_EQ(buffer.ReadByte(), 'a');
    // From position 1 a step of 2 would reach 3, past the size of 2. The refusal sets the end
    // flag, after which reads give 0 and even an empty peek fails, although b was not read.
    EXPECT_FALSE(buffer.Advance(2));
    EXPECT_TRUE(buffer.EndReached());
    EXPECT_EQ(buffer.ReadPos(), 1);  // the position stays
    EXPECT_EQ(buffer.ReadByte(), 0);
    EXPECT_FALSE(buffer.CanPeek(0, 0));

    const char text[] = " \t// note\nx";
    // The 11 bytes leave out the terminator: blanks at 0 and 1, the comment from 2 to its newline
    // at 9, x at 10.
    hx::TextBuffer skip(text, 11);
    skip.SkipWhitespace();
    EXPECT_EQ(skip.ReadPos(), 2);
    EXPECT_TRUE(skip.SkipLineComment());
    EXPECT_EQ(skip.ReadPos(), 10);  // the newline went with the comment
    EXPECT_FALSE(skip.SkipLineComment());
    skip.SkipWhitespace();
    EXPECT_FALSE(skip.EndReached());
    EXPECT_EQ(skip.ReadByte(), 'x');
    skip.SkipWhitespace();
    EXPECT_TRUE(skip.EndReached());  // running into the end sets the flag
    hx::TextBuffer open(text + 2, 7);  // "// note" without its newline
    EXPECT_TRUE(open.SkipLineComment());
    EXPECT_TRUE(open.EndReached());

    hx::TextBuffer binary(data, 2, false);  // whitespace and comments only in text mode
    binary.SkipWhitespace();
    EXPECT_FALSE(binary.SkipLineComment());
    EXPECT_EQ(binary.ReadPos(), 0);
}

TEST(EscapeTables, HoldTheirEntries) {
    hx::BuildEscapeTables();
    const hx::CUtlCharConversion& c = hx::CStringConversion();
    EXPECT_EQ(c.EscapeChar(), '\\');
    EXPECT_STREQ(c.Delimiter(), "\"");
    EXPECT_EQ(c.DelimiterLength(), 1);
    EXPECT_EQ(c.Count(), 11);
    EXPECT_EQ(c.MaxReplacementLength(), 1);
    // The entries keep the order of the long escape string in the test above: newline is 0, the
    // quote is 10.
    EXPECT_EQ(c.EscapedChar(0), '\n');
    EXPECT_EQ(c.EscapedChar(10), '"');
    EXPECT_STREQ(c.ReplacementOf('\t').text, "t");
    EXPECT_EQ(c.ReplacementOf('x').length, 0);
    int consumed = -1;
    // Decoding starts after the escape byte. A known character uses up one byte; an unknown one
    // gives 0 and uses none, which is why q stays in the token bytes after \q.
    EXPECT_EQ(c.DecodeEscape("?", &consumed), '?');
    EXPECT_EQ(consumed, 1);
    EXPECT_EQ(c.DecodeEscape("x", &consumed), 0);
    EXPECT_EQ(consumed, 0);

    // With escapes off, DEL is the escape byte and has no sequence that decodes, so it reads as 0
    // and ends a quoted token's text.
    const hx::CUtlCharConversion& n = hx::NoEscapeConversion();
    EXPECT_EQ(n.EscapeChar(), 0x7F);
    EXPECT_EQ(n.Count(), 1);
    EXPECT_EQ(n.MaxReplacementLength(), 0);
    EXPECT_EQ(n.ReplacementOf(0x7F).length, 0);
    EXPECT_EQ(n.DecodeEscape("n", &consumed), 0);
    EXPECT_EQ(consumed, 0);
}

}  // namespace
