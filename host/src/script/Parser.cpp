/*
 * Turns script text into statements. One Parser pulls tokens from the Lexer into a single current
 * token: run skips stray semicolons and hands each command to parseStatement, which collects
 * arguments until ';' or the end, and parseStatement hands each brace list to parseList. The first
 * error stops parsing, and the result keeps the statements read before it along with the message.
 * Each statement also gets a text joined from its arguments as written.
 */
#include "Parser.h"

#include "Lexer.h"
#include "ScriptError.h"

#include <utility>

namespace host_script {
namespace {

// Letters and '_' anywhere, digits anywhere but first: "poly2" passes, while "2x" and "a.b" fail.
bool isCommandName(std::string_view word) {
    if (word.empty())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

std::string describe(const Token& token) {
    if (token.kind == TokenKind::End)
        return "the end of the text";
    return quotedForMessage(token.written);
}

// Takes the token's decoded text, which the lexer replaces on its next token anyway; a
// string argument may be a whole pasted document.
Argument scalarArgument(Token& token) {
    // Words and any other kinds fall to Word; both numeric values are copied whatever the kind, so
    // ints carry their doubleValue too.
    Argument argument;
    switch (token.kind) {
    case TokenKind::Flag:
        argument.kind = ArgumentKind::Flag;
        break;
    case TokenKind::String:
        argument.kind = ArgumentKind::String;
        break;
    case TokenKind::Int:
        argument.kind = ArgumentKind::Int;
        break;
    case TokenKind::Double:
        argument.kind = ArgumentKind::Double;
        break;
    default:
        argument.kind = ArgumentKind::Word;
        break;
    }
    argument.text = std::move(token.text);
    argument.written = std::string(token.written);
    argument.intValue = token.intValue;
    argument.doubleValue = token.doubleValue;
    return argument;
}

// Words and flags may not be list elements, so {a, b} is refused while {"a", "b"} is accepted.
bool isListElement(TokenKind kind) {
    return kind == TokenKind::String || kind == TokenKind::Int || kind == TokenKind::Double;
}

bool isScalarArgument(TokenKind kind) {
    return kind == TokenKind::Word || kind == TokenKind::Flag || isListElement(kind);
}

class Parser {
public:
    explicit Parser(std::string_view source) : lexer(source) {}

    // An empty text, or one of only semicolons and comments, gives no statements and an empty
    // error.
    ParseResult run() {
        ParseResult result;
        while (advance()) {
            if (token.kind == TokenKind::End)
                return result;
            if (token.kind == TokenKind::Semicolon)
                continue;
            Statement statement;
            if (!parseStatement(statement))
                break;
            result.statements.push_back(std::move(statement));
            // parseStatement leaves the token on the closing ';' or end; on the end there is
            // nothing more to read.
            if (token.kind == TokenKind::End)
                return result;
        }
        // Reached when the lexer or parseStatement fails, and either one has set error.
        result.error = std::move(error);
        return result;
    }

private:
    bool advance() { return lexer.next(token, error); }

    bool fail(std::size_t line, const std::string& message) {
        error = lineError(line, message);
        return false;
    }

    // Starts on the command name; stops on the ';' or end that closes the statement.
    bool parseStatement(Statement& statement) {
        if (token.kind != TokenKind::Word)
            return fail(token.line, "expected a command name, found " + describe(token));
        if (!isCommandName(token.text))
            return fail(token.line, "invalid command name " + describe(token));
        statement.command = token.text;
        statement.line = token.line;
        while (advance()) {
            // The end of the text also closes a statement, so the last one needs no ';'.
            if (token.kind == TokenKind::Semicolon || token.kind == TokenKind::End) {
                joinText(statement);
                return true;
            }
            Argument argument;
            if (isScalarArgument(token.kind))
                argument = scalarArgument(token);
            else if (token.kind == TokenKind::LeftBrace) {
                if (!parseList(argument))
                    return false;
            } else
                return fail(token.line, "unexpected " + describe(token));
            statement.arguments.push_back(std::move(argument));
        }
        return false;
    }

    // Joined once, in a text reserved to its size: an argument may be a whole pasted
    // document, which growing the text argument by argument would copy again and again.
    static void joinText(Statement& statement) {
        // The size is the command plus one space and the written form per argument: "setAttr" with
        // ".t" and "5" gives 7 + 3 + 2 = 12, the length of "setAttr .t 5".
        std::size_t size = statement.command.size();
        for (const Argument& argument : statement.arguments)
            size += 1 + argument.written.size();
        statement.text.reserve(size);
        statement.text = statement.command;
        for (const Argument& argument : statement.arguments) {
            statement.text += ' ';
            statement.text += argument.written;
        }
    }

    // Starts on '{', stops on its '}'.
    bool parseList(Argument& list) {
        // Unterminated lists are reported at the line of '{', not where the text ran out.
        const std::size_t openLine = token.line;
        list.kind = ArgumentKind::List;
        // written is rebuilt with ", " between elements, so "{1,2}" becomes "{1, 2}" in the
        // statement text.
        list.written = "{";
        if (!advance())
            return false;
        if (token.kind == TokenKind::RightBrace) {
            list.written += '}';
            return true;
        }
        while (true) {
            if (token.kind == TokenKind::End || token.kind == TokenKind::Semicolon)
                return fail(openLine, "unterminated brace list");
            if (token.kind == TokenKind::LeftBrace)
                return fail(token.line, "nested brace lists are not supported");
            if (!isListElement(token.kind))
                return fail(token.line, "expected a string or a number in the brace list, found " +
                                            describe(token));
            list.elements.push_back(scalarArgument(token));
            list.written += token.written;
            if (!advance())
                return false;
            if (token.kind == TokenKind::RightBrace) {
                list.written += '}';
                return true;
            }
            if (token.kind == TokenKind::End || token.kind == TokenKind::Semicolon)
                return fail(openLine, "unterminated brace list");
            if (token.kind != TokenKind::Comma)
                return fail(token.line,
                            "expected ',' or '}' in the brace list, found " + describe(token));
            list.written += ", ";
            // A ',' must be followed by an element: "{1,}" fails on the '}' as not a string or a
            // number.
            if (!advance())
                return false;
        }
    }

    Lexer lexer;
    // The current token, shared by run, parseStatement and parseList: each leaves it on the token
    // it stopped on.
    Token token;
    std::string error;
};

} // namespace

ParseResult parseScript(std::string_view source) {
    return Parser(source).run();
}

} // namespace host_script
