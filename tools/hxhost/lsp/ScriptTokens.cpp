/*
 * Turns script text into tokens with byte spans, then into a tree of keys, values and blocks. It
 * reports no problems: unclosed strings, stray closing braces and unclosed blocks still give a
 * usable result, as text being typed needs. Nodes point into the token vector, so that vector must
 * outlive the tree and stay unchanged.
 */
#include "ScriptTokens.h"



namespace hxlsp {

std::vector<Token> Tokenize(const std::string& text) {
    std::vector<Token> tokens;
    const std::size_t n = text.size();
    std::size_t i = 0;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (i < n) {
        const char c = text[i];
        if (space(c)) {
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') ++i;
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? Token::Kind::Open : Token::Kind::Close, std::string(1, c), false, i, i + 1});
            ++i;
        } else if (c == '"') {
            Token t{Token::Kind::String, "", true, i, i};
            ++i;
            while (i < n && text[i] != '"' && text[i] != '\n') {
                // An escaped quote does not end the string, and the backslash stays in the text. A
                // string without a closing quote ends at the line's end, so it cannot swallow the
                // lines below.
                if (text[i] == '\\' && i + 1 < n && text[i + 1] != '\n') t.text += text[i++];
                t.text += text[i++];
            }
            if (i < n && text[i] == '"') ++i;
            t.end = i;
            tokens.push_back(std::move(t));
        } else {
            // A bare word takes at least this character, so the loop moves on. Comments are looked
            // for only where a token starts: a//b is one word.
            Token t{c == '#' ? Token::Kind::Directive : Token::Kind::String, "", false, i, i};
            while (i < n && !space(text[i]) && text[i] != '"' && text[i] != '{' && text[i] != '}') t.text += text[i++];
            t.end = i;
            tokens.push_back(std::move(t));
        }
    }
    return tokens;
}

std::vector<Node> Nest(const std::vector<Token>& tokens) {
    std::size_t i = 0;
    std::vector<std::vector<Node>*> stack;
    std::vector<Node> roots;
    stack.push_back(&roots);
    std::vector<Node*> blocks;  // the open block of each level above the roots
    while (i < tokens.size()) {
        const Token& t = tokens[i];
        std::vector<Node>& level = *stack.back();
        if (t.kind == Token::Kind::Close) {
            if (!blocks.empty()) {
                blocks.back()->close = &t;
                blocks.pop_back();
                stack.pop_back();
            }
            ++i;
        } else if (t.kind == Token::Kind::Directive) {
            Node node;
            node.key = &t;
            if (i + 1 < tokens.size() && tokens[i + 1].kind == Token::Kind::String) node.directiveTarget = &tokens[++i];
            level.push_back(std::move(node));
            ++i;
        } else if (t.kind == Token::Kind::Open) {
            // A block without a key: kept as a nameless node.
            level.push_back(Node{nullptr, nullptr, &t, nullptr, {}, nullptr});
            // This pointer holds while the block is open, because new nodes go only to the deepest
            // level. The block is popped before its own level grows again and may move its nodes.
            blocks.push_back(&level.back());
            stack.push_back(&level.back().children);
            ++i;
        } else {
            Node node;
            node.key = &t;
            ++i;
            if (i < tokens.size() && tokens[i].kind == Token::Kind::String) {
                node.value = &tokens[i++];
                level.push_back(std::move(node));
            } else if (i < tokens.size() && tokens[i].kind == Token::Kind::Open) {
                node.open = &tokens[i++];
                level.push_back(std::move(node));
                blocks.push_back(&level.back());
                stack.push_back(&level.back().children);
            } else {
                level.push_back(std::move(node));
            }
        }
    }
    return roots;
}

const Token* TokenAt(const std::vector<Token>& tokens, std::size_t byte) {
    // Both ends count, so a cursor just behind a word still finds it. Where two tokens touch, as
    // with spans 0-3 and 3-6 at byte 3, the first one wins.
    for (const Token& t : tokens)
        if (t.begin <= byte && byte <= t.end && t.kind != Token::Kind::Open && t.kind != Token::Kind::Close) return &t;
    return nullptr;
}

}  // namespace hxlsp
