#include "platform/db/OracleSql.h"

#include "platform/db/Error.h"
#include "platform/text/Strings.h"

#include <algorithm>
#include <cctype>

namespace db::sql {

namespace {

enum class T { Space, Comment, Word, QuotedIdent, String, Param, Symbol };

struct Tok {
    T type;
    std::string text; // for Param: the name without the colon
};

bool nameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || c == '#' || u >= 0x80;
}

bool identStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || u >= 0x80;
}

bool is(const Tok& t, std::string_view word) {
    return t.type == T::Word && text::UpperCase(t.text) == word;
}
bool isSym(const Tok& t, std::string_view sym) {
    return t.type == T::Symbol && t.text == sym;
}
bool significant(const Tok& t) {
    return t.type != T::Space && t.type != T::Comment;
}

// Splits the text as the host's database reads it: literals, quoted names and comments are opaque
// (comments do not nest), ":name" is a parameter, "::" and ":=" are operators.
std::vector<Tok> lex(std::string_view s) {
    std::vector<Tok> out;
    size_t i = 0;
    const size_t n = s.size();
    auto push = [&](T type, size_t from, size_t to) { out.push_back({type, std::string(s.substr(from, to - from))}); };
    while (i < n) {
        const char c = s[i];
        const size_t start = i;
        if (std::isspace(static_cast<unsigned char>(c))) {
            while (i < n && std::isspace(static_cast<unsigned char>(s[i])))
                ++i;
            push(T::Space, start, i);
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                ++i;
            push(T::Comment, start, i);
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const auto end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
            push(T::Comment, start, i);
        } else if (c == '\'' || ((c == 'E' || c == 'e') && i + 1 < n && s[i + 1] == '\'' &&
                                 (out.empty() || out.back().type != T::Word))) {
            const bool escapes = c != '\'';
            i += escapes ? 2 : 1;
            while (i < n) {
                if (escapes && s[i] == '\\') {
                    i += 2;
                } else if (s[i] == '\'') {
                    if (i + 1 < n && s[i + 1] == '\'') {
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    ++i;
                }
            }
            push(T::String, start, std::min(i, n));
            i = std::min(i, n);
        } else if (c == '"') {
            ++i;
            while (i < n) {
                if (s[i] == '"') {
                    if (i + 1 < n && s[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(T::QuotedIdent, start, i);
        } else if (c == '$' && (out.empty() || out.back().type != T::Word)) {
            // $tag$ ... $tag$ quoting; a lone '$' is just a symbol.
            size_t j = i + 1;
            while (j < n && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_'))
                ++j;
            if (j < n && s[j] == '$' && !(j > i + 1 && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
                const std::string tag(s.substr(i, j - i + 1));
                const auto end = s.find(tag, j + 1);
                i = end == std::string_view::npos ? n : end + tag.size();
                push(T::String, start, i);
            } else {
                ++i;
                push(T::Symbol, start, i);
            }
        } else if (c == ':') {
            if (i + 1 < n && (s[i + 1] == ':' || s[i + 1] == '=')) {
                i += 2;
                push(T::Symbol, start, i);
            } else if (i + 1 < n && nameChar(s[i + 1])) {
                ++i;
                while (i < n && nameChar(s[i]))
                    ++i;
                out.push_back({T::Param, std::string(s.substr(start + 1, i - start - 1))});
            } else {
                ++i;
                push(T::Symbol, start, i);
            }
        } else if (nameChar(c)) {
            while (i < n && nameChar(s[i]))
                ++i;
            push(T::Word, start, i);
        } else {
            ++i;
            push(T::Symbol, start, i);
        }
    }
    return out;
}

size_t nextSig(const std::vector<Tok>& t, size_t i) {
    while (i < t.size() && !significant(t[i]))
        ++i;
    return i;
}

size_t prevSig(const std::vector<Tok>& t, size_t i) {
    // index of the significant token before i, or npos
    while (i > 0) {
        --i;
        if (significant(t[i])) return i;
    }
    return std::string::npos;
}

bool statementStart(const std::vector<Tok>& t, size_t i) {
    const auto p = prevSig(t, i);
    if (p == std::string::npos) return true;
    return isSym(t[p], ";") || is(t[p], "BEGIN") || is(t[p], "THEN") || is(t[p], "ELSE") || is(t[p], "LOOP");
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() > prefix.size() && text::UpperCase(s.substr(0, prefix.size())) == prefix;
}

// The literal Oracle forms, rewritten token by token.
void applyRewrites(std::vector<Tok>& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        Tok& tok = t[i];
        if (tok.type == T::QuotedIdent) {
            // A quoted name in capitals is the host's folded form of an unquoted one: the server's
            // folded form is the same name in small letters (the one meaning of case both use).
            if (text::UpperCase(tok.text) == tok.text) tok.text = text::LowerCase(tok.text);
            continue;
        }
        if (tok.type != T::Word || !identStart(tok.text[0])) continue;
        if (i > 0 && isSym(t[i - 1], ".")) continue;

        if (is(tok, "DELETE") && statementStart(t, i)) {
            const auto nx = nextSig(t, i + 1);
            if (nx < t.size() && (t[nx].type == T::Word || t[nx].type == T::QuotedIdent) && !is(t[nx], "FROM"))
                tok.text += " FROM";
            continue;
        }
        if (is(tok, "SET") && statementStart(t, i)) {
            const auto role = nextSig(t, i + 1);
            const auto name = role < t.size() && is(t[role], "ROLE") ? nextSig(t, role + 1) : t.size();
            const auto ident = name < t.size() ? nextSig(t, name + 1) : t.size();
            if (ident < t.size() && is(t[ident], "IDENTIFIED")) {
                // The password has no meaning here and must not travel to the server's log.
                size_t end = ident;
                while (end < t.size() && !isSym(t[end], ";"))
                    ++end;
                t.erase(t.begin() + static_cast<long>(ident), t.begin() + static_cast<long>(end));
            }
            continue;
        }

        // A dotted name: parts joined by '.' with nothing between them.
        std::vector<size_t> parts{i};
        size_t j = i + 1;
        while (j + 1 < t.size() && isSym(t[j], ".") && t[j + 1].type == T::Word) {
            parts.push_back(j + 1);
            j += 2;
        }
        const size_t end = j; // one past the chain
        const auto after = nextSig(t, end);
        const bool callParens = after < t.size() && isSym(t[after], "(");
        auto replaceChain = [&](std::string text) {
            t[i].text = std::move(text);
            t.erase(t.begin() + static_cast<long>(i + 1), t.begin() + static_cast<long>(end));
        };
        const std::string last = text::UpperCase(t[parts.back()].text);
        if (parts.size() >= 2 && (last == "NEXTVAL" || last == "CURRVAL")) {
            std::string seq;
            for (size_t k = 0; k + 1 < parts.size(); ++k)
                seq += (k ? "." : "") + t[parts[k]].text;
            replaceChain((last == "NEXTVAL" ? "nextval('" : "currval('") + seq + "')");
            continue;
        }
        size_t pkg = parts.size();
        for (size_t k = 0; k + 1 < parts.size(); ++k)
            if (startsWithNoCase(t[parts[k]].text, "PKG_")) {
                pkg = k;
                break;
            }
        if (pkg < parts.size()) {
            std::string name;
            for (size_t k = pkg; k < parts.size(); ++k)
                name += (k > pkg ? "." : "") + t[parts[k]].text;
            replaceChain(name + (callParens ? "" : "()"));
            continue;
        }
        if (parts.size() == 1 && !callParens) {
            const auto prev = prevSig(t, i);
            const bool ddl =
                prev != std::string::npos && (is(t[prev], "CREATE") || is(t[prev], "ALTER") || is(t[prev], "DROP"));
            // Without an alias the column keeps the name the host's database gives it.
            const bool bare = after < t.size() && is(t[after], "FROM");
            if (last == "SYSDATE")
                tok.text = bare ? "norda.agora() \"sysdate\"" : "norda.agora()";
            else if (last == "USER" && !ddl)
                tok.text = bare ? "norda.usuario_sessao() \"user\"" : "norda.usuario_sessao()";
        }
        i = end - 1;
    }
}

// Renders tokens [from, to) for the server: comments dropped, parameters numbered in order of first use.
Statement render(const std::vector<Tok>& t, size_t from, size_t to) {
    Statement st;
    for (size_t i = from; i < to; ++i) {
        const Tok& tok = t[i];
        switch (tok.type) {
        case T::Comment:
            st.text += ' ';
            break;
        case T::Param:
            // Each occurrence is a server parameter of its own, typed by where it stands, as the host's
            // database converted each use on its own ("(:d is null or col = :d)").
            st.params.push_back(tok.text);
            st.text += '$' + std::to_string(st.params.size());
            break;
        default:
            st.text += tok.text;
        }
    }
    // Trim blanks and one trailing ';'.
    auto notSpace = [](char c) { return !std::isspace(static_cast<unsigned char>(c)); };
    st.text.erase(st.text.begin(), std::find_if(st.text.begin(), st.text.end(), notSpace));
    st.text.erase(std::find_if(st.text.rbegin(), st.text.rend(), notSpace).base(), st.text.end());
    if (!st.text.empty() && st.text.back() == ';') {
        st.text.pop_back();
        st.text.erase(std::find_if(st.text.rbegin(), st.text.rend(), notSpace).base(), st.text.end());
    }
    return st;
}

[[noreturn]] void unsupported(const std::string& what) {
    throw Error("PL/SQL block form not supported by the database layer: " + what);
}

class BlockParser {
public:
    BlockParser(const std::vector<Tok>& t, bool& commits) : t_(t), commits_(commits) {}

    // Parses BEGIN ... END [label] [;] starting at i; returns the index after it.
    size_t parseBlock(size_t i, Step& block) {
        block.type = Step::Type::Block;
        if (is(t_[i], "DECLARE")) unsupported("DECLARE");
        i = nextSig(t_, i + 1); // past BEGIN
        while (true) {
            if (i >= t_.size()) unsupported("missing END");
            if (is(t_[i], "END")) break;
            if (is(t_[i], "EXCEPTION")) {
                const auto w = nextSig(t_, i + 1);
                const auto o = nextSig(t_, w + 1);
                const auto th = nextSig(t_, o + 1);
                const auto nu = nextSig(t_, th + 1);
                const auto semi = nextSig(t_, nu + 1);
                if (semi >= t_.size() || !is(t_[w], "WHEN") || !is(t_[o], "OTHERS") || !is(t_[th], "THEN") ||
                    !is(t_[nu], "NULL") || !isSym(t_[semi], ";"))
                    unsupported("an exception handler other than WHEN OTHERS THEN NULL");
                block.swallowErrors = true;
                i = nextSig(t_, semi + 1);
                if (i >= t_.size() || !is(t_[i], "END")) unsupported("statements after the exception handler");
                break;
            }
            i = parseStatement(i, block);
        }
        // END [label] [;]
        i = nextSig(t_, i + 1);
        if (i < t_.size() && t_[i].type == T::Word && !is(t_[i], "END") && !is(t_[i], "EXCEPTION")) {
            const auto nx = nextSig(t_, i + 1);
            if (nx >= t_.size() || isSym(t_[nx], ";")) i = nx;
        }
        if (i < t_.size() && isSym(t_[i], ";")) i = nextSig(t_, i + 1);
        return i;
    }

private:
    size_t parseStatement(size_t i, Step& block) {
        const Tok& first = t_[i];
        if (is(first, "BEGIN") || is(first, "DECLARE")) {
            Step inner;
            const auto next = parseBlock(i, inner);
            block.steps.push_back(std::move(inner));
            return next;
        }
        for (const char* kw : {"IF", "LOOP", "FOR", "WHILE", "CASE", "RAISE", "RETURN", "EXIT", "GOTO", "EXECUTE",
                               "OPEN", "FETCH", "CLOSE", "SAVEPOINT"})
            if (is(first, kw)) unsupported(kw);
        // The statement runs to the ';' outside parentheses.
        size_t end = i;
        int depth = 0;
        bool assignment = false;
        while (end < t_.size()) {
            const Tok& k = t_[end];
            if (isSym(k, "(")) ++depth;
            if (isSym(k, ")")) --depth;
            if (isSym(k, ":=") && depth == 0) assignment = true;
            if (depth == 0 && isSym(k, ";")) break;
            ++end;
        }
        if (end >= t_.size()) unsupported("a statement without ';'");
        if (assignment) unsupported("assignments");
        const auto next = nextSig(t_, end + 1);
        const auto second = nextSig(t_, i + 1);
        if (is(first, "NULL") && second == end) return next;
        if (is(first, "COMMIT") || is(first, "ROLLBACK")) {
            if (second != end && !(is(t_[second], "WORK") && nextSig(t_, second + 1) == end))
                unsupported(first.text + " with options");
            Step s;
            s.type = is(first, "COMMIT") ? Step::Type::Commit : Step::Type::Rollback;
            commits_ = true;
            block.steps.push_back(std::move(s));
            return next;
        }
        Step s;
        s.type = Step::Type::Exec;
        s.statement = render(t_, i, end);
        static const char* const verbs[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE",
                                            "LOCK",   "WITH",   "CALL",   "SET",    "TRUNCATE"};
        const auto firstUp = text::UpperCase(first.text);
        const bool verb = std::any_of(std::begin(verbs), std::end(verbs), [&](const char* v) {
            return firstUp == v || firstUp.rfind(std::string(v) + " ", 0) == 0;
        });
        if (!verb) {
            // A call of a stored routine: the stand-ins are functions, called for their effect.
            auto& text = s.statement.text;
            if (text.find('(') == std::string::npos) text += "()";
            text = "SELECT " + text;
        }
        block.steps.push_back(std::move(s));
        return next;
    }

    const std::vector<Tok>& t_;
    bool& commits_;
};

Kind classify(const std::vector<Tok>& t, size_t first) {
    if (first >= t.size()) return Kind::Empty;
    const Tok& w = t[first];
    const auto second = nextSig(t, first + 1);
    auto onlyWorkAfter = [&](size_t at) {
        if (at < t.size() && is(t[at], "WORK")) at = nextSig(t, at + 1);
        if (at < t.size() && isSym(t[at], ";")) at = nextSig(t, at + 1);
        return at >= t.size();
    };
    if (is(w, "COMMIT") && onlyWorkAfter(second)) return Kind::Commit;
    if (is(w, "ROLLBACK") && onlyWorkAfter(second)) return Kind::Rollback;
    if (is(w, "DECLARE")) return Kind::Block;
    if (is(w, "BEGIN")) {
        // BEGIN [WORK|TRANSACTION] alone is the server's own transaction command.
        size_t last = std::string::npos;
        for (size_t i = t.size(); i > 0; --i)
            if (significant(t[i - 1]) && !isSym(t[i - 1], ";") && !isSym(t[i - 1], "/")) {
                last = i - 1;
                break;
            }
        if (last != std::string::npos && last != first) {
            const auto before = prevSig(t, last);
            if (is(t[last], "END") || (before != std::string::npos && is(t[before], "END"))) return Kind::Block;
        }
        return Kind::Plain;
    }
    for (const char* ddl : {"CREATE", "ALTER", "DROP", "TRUNCATE", "GRANT", "REVOKE", "RENAME", "COMMENT"})
        if (is(w, ddl)) return Kind::Ddl;
    return Kind::Plain;
}

} // namespace

std::vector<std::string> paramNames(std::string_view sql) {
    std::vector<std::string> names;
    for (const auto& tok : lex(sql)) {
        if (tok.type != T::Param) continue;
        const auto up = text::UpperCase(tok.text);
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return text::UpperCase(n) == up; }))
            names.push_back(tok.text);
    }
    return names;
}

bool onlyComments(std::string_view sql) {
    const auto t = lex(sql);
    return std::none_of(t.begin(), t.end(), significant);
}

std::string rewrite(std::string_view sql) {
    auto t = lex(sql);
    applyRewrites(t);
    std::string out;
    for (const auto& tok : t)
        out += tok.type == T::Param ? ":" + tok.text : tok.type == T::Comment ? " " : tok.text;
    return out;
}

Translation translate(std::string_view sql) {
    Translation tr;
    tr.params = paramNames(sql);
    auto t = lex(sql);
    applyRewrites(t);
    const auto first = nextSig(t, 0);
    tr.kind = classify(t, first);
    switch (tr.kind) {
    case Kind::Empty:
    case Kind::Commit:
    case Kind::Rollback:
        break;
    case Kind::Plain:
    case Kind::Ddl:
        tr.statement = render(t, 0, t.size());
        break;
    case Kind::Block: {
        Step top;
        BlockParser parser(t, tr.commits);
        auto rest = parser.parseBlock(first, top);
        while (rest < t.size() && (isSym(t[rest], ";") || isSym(t[rest], "/")))
            rest = nextSig(t, rest + 1);
        if (rest < t.size()) unsupported("text after the block's END");
        tr.steps.push_back(std::move(top));
        break;
    }
    }
    return tr;
}

} // namespace db::sql
