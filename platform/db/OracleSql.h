#pragma once

// Reading the system's SQL texts: :name parameters, and the few Oracle forms that the texts carry
// literally, turned into what PostgreSQL (with orafce) runs:
//   "FIELD" (quoted, upper case)        -> "field"   (the server folds unquoted names to lower case)
//   [owner.]seq.NEXTVAL / .CURRVAL      -> nextval('[owner.]seq') / currval(...)
//   DELETE t WHERE ...                  -> DELETE FROM t WHERE ...
//   owner.pkg_x.f(...) / pkg_x.f        -> pkg_x.f(...) / pkg_x.f()   (a package is a schema of its own)
//   SYSDATE                             -> sysdate()
//   SET ROLE r IDENTIFIED BY pw         -> SET ROLE r
//   BEGIN ... END; (anonymous block)    -> a list of steps the layer runs one by one (see Block)
// TO_DATE('..','DD-MM-YYYY'), NVL, DECODE and FROM DUAL run as they stand. Comments are dropped from
// the text sent (the server would nest them where the host's database did not).

#include <string>
#include <string_view>
#include <vector>

namespace db::sql {

enum class Kind {
    Empty,    // nothing but blanks and comments
    Plain,    // a statement sent as it is (rows or not)
    Ddl,      // commits by itself on the host's database, before and after
    Commit,   // COMMIT [WORK]
    Rollback, // ROLLBACK [WORK]
    Block,    // an anonymous PL/SQL block
};

// One statement ready for the server: $1..$n stand for params[0..n-1], one per occurrence (a name
// used twice is sent twice, with the same value).
struct Statement {
    std::string text;
    std::vector<std::string> params;
};

// A step of an anonymous block. A nested block with "EXCEPTION WHEN OTHERS THEN NULL" swallows the
// failure of its steps (undoing them); COMMIT and ROLLBACK end the transaction where they stand.
struct Step {
    enum class Type { Exec, Commit, Rollback, Block };
    Type type = Type::Exec;
    Statement statement;        // Exec
    std::vector<Step> steps;    // Block
    bool swallowErrors = false; // Block
};

struct Translation {
    Kind kind = Kind::Empty;
    Statement statement;             // Plain, Ddl
    std::vector<Step> steps;         // Block
    std::vector<std::string> params; // every parameter of the text, in order of first appearance
    bool commits = false;            // a block that holds COMMIT or ROLLBACK
};

// Parameter names outside literals, comments and quoted names; "::" and ":=" are no parameters and a
// name used several times is one parameter (names compare without regard to case).
std::vector<std::string> paramNames(std::string_view sql);
// Raises db::Error for a block form the layer does not run (DECLARE, IF, LOOP, other handlers).
Translation translate(std::string_view sql);
// The rewrites above on a plain statement, parameters left as they are.
std::string rewrite(std::string_view sql);
bool onlyComments(std::string_view sql);

} // namespace db::sql
