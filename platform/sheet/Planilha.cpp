/*
 * Turns a table of captions, rows and typed values into an Excel file, as a hand-built BIFF8
 * workbook (XLS) or through libxlsxwriter (XLSX). Both writers start from monta, which reduces the
 * table to a grid of typed cells and column widths, so texts, dates, bold and indents are decided
 * once for both. The XLS path goes from that grid to workbookStream, which encodes the records,
 * then to compoundFile, which wraps them in an OLE2 container, and the finished bytes are written
 * in one go. The XLSX path hands the cells to the library one by one and puts the temporary file
 * in place only after the workbook has closed without error. Failures leave as exceptions.
 */
#include "platform/sheet/Planilha.h"

#include "platform/io/AtomicFile.h"
#include "platform/text/Cp1252.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

namespace planilha {

// The count is in microseconds, so dividing by 86400e6 gives days, with the time of day as the
// fraction: noon on 2 January 1970 is 25569 + 1.5 = 25570.5. Moments before 1970 have a negative
// count and come out below 25569.
double SerialData(text::DateTime valor) {
    using namespace std::chrono;
    // 25569 is 1 January 1970 in the 1900 date system.
    return 25569.0 + static_cast<double>(valor.time_since_epoch().count()) / 86400e6;
}

namespace {

bool isDigitMark(char c) {
    return c == '0' || c == '#';
}

} // namespace

// Rewrites a display mask as an Excel number format, one section at a time. Each section is taken
// apart into text before the digits, integer zeros, decimals and text after, then put together
// again in that order. "R$ #,##0.00" gives antes "R$ ", one zero, a thousands mark and decimals
// "00", and comes out as "R$ " in double quotes followed by #,##0.00. An empty mask gives an empty
// string, which the writers take as no format.
std::string FormatoExcel(std::string_view mascara) {
    std::string saida;
    std::size_t inicio = 0;
    // The test is <= and not <, so that a mask ending in ';' still gets a turn for its empty last
    // section and keeps that separator. The breaks below end the loop once a section reaches the
    // end of the mask.
    while (inicio <= mascara.size()) {
        // One section ("positive;negative;zero"), up to a ';' outside quotes.
        std::size_t fim = inicio;
        // Holds the quote character that opened the literal, or 0 outside one. Only the same
        // character closes it, so a double quote inside single quotes is plain text, and a ';'
        // inside either does not end the section.
        char aspas = 0;
        for (; fim < mascara.size(); ++fim) {
            const char ch = mascara[fim];
            if (aspas) {
                if (ch == aspas) aspas = 0;
            } else if (ch == '"' || ch == '\'') {
                aspas = ch;
            } else if (ch == ';') {
                break;
            }
        }
        const std::string_view secao = mascara.substr(inicio, fim - inicio);
        if (inicio > 0) saida += ';';
        if (secao.empty()) { // an empty section takes the first one's form
            if (fim >= mascara.size()) break;
            inicio = fim + 1;
            continue;
        }
        // The whole mask is returned as it came, and what was built from earlier sections is
        // dropped.
        if (secao.find_first_of("Ee") != std::string_view::npos) return std::string(mascara); // scientific
        std::string antes, depois, literal;
        int zeros = 0;
        bool milhar = false, ponto = false, digitos = false;
        std::string decimais;
        aspas = 0;
        for (char ch : secao) {
            if (aspas) {
                if (ch == aspas)
                    aspas = 0;
                else
                    (digitos ? depois : antes) += ch;
            } else if (ch == '"' || ch == '\'') {
                aspas = ch;
            } else if (isDigitMark(ch)) {
                // From the first digit mark or decimal point on, literal text belongs behind the
                // number. A '#' before the point only sets this flag, since only zeros force
                // digits to show.
                digitos = true;
                if (ponto)
                    decimais += ch;
                else if (ch == '0')
                    ++zeros;
            } else if (ch == '.') {
                ponto = digitos = true;
            } else if (ch == ',') {
                milhar = true;
            } else {
                (digitos ? depois : antes) += ch;
            }
        }
        // With no zero in the integer part a single '#' stands for it, so ".00" becomes "#.00" and
        // the decimals keep a number to hang on.
        std::string inteiro = zeros == 0 ? "#" : std::string(static_cast<std::size_t>(zeros), '0');
        if (milhar) {
            // The separator needs at least one place to the left of three digits, so short forms
            // are filled up with '#': "0" becomes "###0" and then "#,##0". Five zeros need no
            // filling and become "00,000".
            if (inteiro.size() < 4) inteiro.insert(0, 4 - inteiro.size(), '#');
            inteiro.insert(inteiro.size() - 3, 1, ',');
        }
        // Literals go out in double quotes whichever quotes the mask used, or none, so that Excel
        // does not read letters such as d or m as format codes. An empty literal adds nothing.
        auto quoted = [](const std::string& t) { return t.empty() ? t : "\"" + t + "\""; };
        saida += quoted(antes) + inteiro + (decimais.empty() ? "" : "." + decimais) + quoted(depois);
        if (fim >= mascara.size()) break;
        inicio = fim + 1;
    }
    return saida;
}

namespace {

constexpr std::size_t kMaxCellText = 32767; // characters a cell holds in either format

// Gives the text in UTF-16 units, the form BIFF8 stores and the measure used for the length
// limits. Characters from U+10000 up take two units: U+1F600 less 0x10000 is 0xF600, which splits
// into D83D and DE00. The decoder moves pos forward itself.
std::u16string utf16(const std::string& utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t ch = text::decodeUtf8(utf8, pos);
        if (ch >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(ch));
        }
    }
    return out;
}

// Counts characters of UTF-8 text by skipping continuation bytes (10xxxxxx), so "é", two bytes
// long, counts as one. Used for column widths, where bytes would make accented texts too wide.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// What a cell becomes in either format.
struct Celula {
    // Tells which of the value fields below holds the content; the writers look at no other. An
    // empty cell is written in neither format, so bold or an indent on it has no effect.
    enum class Tipo { Vazia, Numero, Texto, Logico } tipo = Tipo::Vazia;
    double numero = 0;
    std::string texto;
    bool logico = false;
    std::string formato; // number format; empty: General
    bool negrito = false;
    int recuo = 0;
};

// Rows may be shorter than the column list, and their empty cells stay in place so that the index
// is still the column. Row 0 holds the captions, which pushes the first data row to index 1 and
// counts against the row limits.
struct Grade {
    std::vector<std::vector<Celula>> linhas; // the captions first
    std::vector<double> larguras;            // in characters
};

// Chooses the cell type from the value's own type, not from the column. The column's format
// reaches numbers only; dates bring their own, since Excel stores them as plain numbers and would
// otherwise show the serial. Null and blob values leave the cell empty.
Celula celula(const db::Variant& v, const std::string& formatoColuna) {
    Celula c;
    switch (v.type()) {
    case db::VarType::Null:
    case db::VarType::Blob:
        break;
    case db::VarType::Boolean:
        c.tipo = Celula::Tipo::Logico;
        c.logico = v.toBool();
        break;
    case db::VarType::Integer:
    case db::VarType::Float:
    case db::VarType::Decimal:
        c.tipo = Celula::Tipo::Numero;
        c.numero = v.toDouble();
        c.formato = formatoColuna;
        break;
    case db::VarType::DateTime: {
        const auto d = v.toDateTime();
        c.tipo = Celula::Tipo::Numero;
        c.numero = SerialData(d);
        c.formato = text::isMidnight(d) ? "dd/mm/yyyy" : "dd/mm/yyyy hh:mm:ss";
        break;
    }
    case db::VarType::String:
        // An empty text is an empty cell, as the host's database knows no empty text either.
        if (v.toString().empty()) break;
        c.tipo = Celula::Tipo::Texto;
        c.texto = v.toString();
        if (utf16(c.texto).size() > kMaxCellText)
            throw std::runtime_error("Texto com mais de 32767 caracteres não cabe numa célula da planilha.");
        break;
    }
    return c;
}

// Estimates the width of a cell in characters. A date is as long as its format, 10 without the
// time and 19 with it; other numbers count as 12, because their formatted text is not worked out
// here. An empty cell asks for nothing.
double largura(const Celula& c) {
    switch (c.tipo) {
    case Celula::Tipo::Texto:
        return static_cast<double>(characters(c.texto)) + c.recuo;
    case Celula::Tipo::Numero:
        return c.formato.rfind("dd/", 0) == 0 ? static_cast<double>(c.formato.size()) : 12;
    case Celula::Tipo::Logico:
        return 6;
    case Celula::Tipo::Vazia:
        break;
    }
    return 0;
}

// Builds the grid that both writers share, so a change here shows in XLS and XLSX alike. The cells
// are settled first and the widths taken from them afterwards, since a group heading may still
// change from number to text.
Grade monta(const Planilha& p) {
    Grade g;
    const std::size_t colunas = p.colunas.size();
    std::vector<Celula> titulos;
    for (const auto& c : p.colunas) {
        Celula t;
        t.tipo = Celula::Tipo::Texto;
        t.texto = c.titulo;
        t.negrito = true;
        titulos.push_back(std::move(t));
    }
    g.linhas.push_back(std::move(titulos));
    for (const auto& l : p.linhas) {
        std::vector<Celula> cs;
        // Cells beyond the declared columns are dropped. With no columns declared the first cell
        // of each row is still taken, without a format, hence the minimum of 1.
        for (std::size_t i = 0; i < l.celulas.size() && i < std::max<std::size_t>(colunas, 1); ++i) {
            Celula c = celula(l.celulas[i], i < colunas ? p.colunas[i].formato : std::string());
            c.negrito = l.tipo != TipoLinha::Dados;
            if (l.tipo == TipoLinha::Grupo && i == 0) {
                // A group's first cell is its heading and becomes text even when the value is a
                // number, date or boolean. The number format has to go with it, or the cell would
                // carry a format that no longer fits its content. An empty heading stays empty.
                if (c.tipo != Celula::Tipo::Vazia && c.tipo != Celula::Tipo::Texto) {
                    c.texto = l.celulas[i].toString();
                    c.tipo = Celula::Tipo::Texto;
                    c.formato.clear();
                }
                // The XLS format record has four bits for the indent, so a deeper level than 15
                // would wrap round there; negative levels count as 0.
                c.recuo = std::clamp(l.nivel, 0, 15);
            }
            cs.push_back(std::move(c));
        }
        g.linhas.push_back(std::move(cs));
    }
    // Each column starts at 8 characters, grows to its widest cell plus 2 of margin and stops at
    // 60. A longest text of 20 gives 22; one of 300 gives 60.
    g.larguras.assign(colunas, 8);
    for (const auto& l : g.linhas)
        for (std::size_t i = 0; i < l.size() && i < colunas; ++i)
            g.larguras[i] = std::min(60.0, std::max(g.larguras[i], largura(l[i]) + 2));
    return g;
}

// ---- Excel 97-2003: BIFF8 records ----

class Bytes {
public:
    // Grows as values are appended, low byte first. The integers are split by shifts, so their
    // layout does not depend on the machine's byte order; f64 sends the double's bit pattern
    // through the same path.
    std::string b;
    void u8(std::uint8_t v) { b.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(static_cast<std::uint32_t>(bits));
        u32(static_cast<std::uint32_t>(bits >> 32));
    }
    void chars(const std::u16string& s) {
        for (char16_t c : s)
            u16(static_cast<std::uint16_t>(c));
    }
    std::size_t size() const { return b.size(); }
};

// The most data one BIFF8 record may hold, its four header bytes not counted. Only the shared
// strings can grow past it, and sharedStrings splits them.
constexpr std::size_t kMaxRecordData = 8224;

// Writes type, length and data. The length field has 16 bits and nothing is split here, so the
// caller must keep the body within kMaxRecordData.
void record(Bytes& out, std::uint16_t type, const Bytes& body) {
    out.u16(type);
    out.u16(static_cast<std::uint16_t>(body.size()));
    out.b += body.b;
}

Bytes bof(std::uint16_t kind) {
    Bytes r;
    r.u16(0x0600); // BIFF8
    r.u16(kind);
    r.u16(0x0DBB);
    r.u16(0x07CC);
    r.u32(0);
    r.u32(0x06);
    return r;
}

Bytes font(bool bold) {
    Bytes r;
    r.u16(200); // 10 points, in twentieths
    r.u16(0);
    r.u16(0x7FFF); // automatic colour
    r.u16(bold ? 700 : 400);
    r.u16(0);
    r.u8(0);
    r.u8(0);
    r.u8(0);
    r.u8(0);
    const std::u16string name = u"Arial";
    r.u8(static_cast<std::uint8_t>(name.size()));
    r.u8(1); // two bytes per character
    r.chars(name);
    return r;
}

// Builds one cell format record. Cells point to these by position, so the order in which
// workbookStream writes them is part of the format. The indent only works with left alignment,
// which is why a positive one also sets the alignment bit.
Bytes xf(std::uint16_t font, std::uint16_t format, bool style, int indent, std::uint8_t used) {
    Bytes r;
    r.u16(font);
    r.u16(format);
    r.u16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell XF has the Normal style
    r.u8(static_cast<std::uint8_t>(0x20 | (indent > 0 ? 1 : 0))); // bottom aligned; left when indented
    r.u8(0);
    r.u8(static_cast<std::uint8_t>(indent & 0x0F));
    r.u8(used);
    r.u32(0);
    r.u32(0);
    r.u16(0x20C0); // default pattern colours
    return r;
}

// The shared strings with their CONTINUE records, and the index Excel reads them back by.
void sharedStrings(Bytes& out, const std::vector<std::u16string>& strings, std::uint32_t total) {
    // Strings per index entry: at least 8, and more for long lists, so that there are never more
    // than 128 entries. 10000 strings give 79 per entry and 127 entries, which keeps the index
    // well inside one record.
    const std::size_t perBucket = std::max<std::size_t>(8, (strings.size() + 127) / 128);
    struct Bucket {
        std::uint32_t streamPos;
        std::uint16_t recordPos;
    };
    std::vector<Bucket> buckets;

    Bytes body;
    body.u32(total);
    body.u32(static_cast<std::uint32_t>(strings.size()));
    std::uint16_t type = 0x00FC; // SST, then CONTINUE
    // Closes the record under way and opens the next as CONTINUE; only the first one out is the
    // SST. Body never passes kMaxRecordData, so the unsigned subtractions below cannot wrap.
    auto flush = [&] {
        record(out, type, body);
        body = Bytes();
        type = 0x003C;
    };
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const auto& s = strings[i];
        // The three header bytes and the first character stay together.
        if (kMaxRecordData - body.size() < 3 + (s.empty() ? 0 : 2)) flush();
        if (i % perBucket == 0)
            buckets.push_back({static_cast<std::uint32_t>(out.size() + 4 + body.size()),
                               static_cast<std::uint16_t>(4 + body.size())});
        // The length is that of the whole string, even when its characters run on into the next
        // record. After the 8 bytes of counts and 3 of header, a first string of 5000 characters
        // puts 4106 in the SST and the other 894 in a CONTINUE.
        body.u16(static_cast<std::uint16_t>(s.size()));
        body.u8(1);
        for (char16_t c : s) {
            if (kMaxRecordData - body.size() < 2) {
                flush();
                body.u8(1); // a string carried on repeats its option byte
            }
            body.u16(static_cast<std::uint16_t>(c));
        }
    }
    // Writes what is left. It also runs with no strings at all, which gives an SST holding just
    // its two counts.
    flush();

    Bytes ext;
    ext.u16(static_cast<std::uint16_t>(perBucket));
    for (const auto& b : buckets) {
        ext.u32(b.streamPos);
        ext.u16(b.recordPos);
        ext.u16(0);
    }
    record(out, 0x00FF, ext);
}

// Builds the stream in two buffers, sheet and globals, because the globals come first in the file
// but need the formats and strings that only writing the cells reveals. Once both exist, the
// sheet's position is filled in and they are joined.
std::string workbookStream(const Planilha& p, const Grade& g) {
    if (g.linhas.size() > 65536 || p.colunas.size() > 256)
        throw std::runtime_error("O formato XLS comporta no máximo 65536 linhas e 256 colunas; exporte para XLSX.");

    // Cell formats: (bold, number format, indent) -> XF index.
    std::map<std::string, std::uint16_t> formats; // custom number formats from 164 on
    std::map<std::tuple<bool, std::uint16_t, int>, std::uint16_t> xfs;
    std::vector<std::tuple<bool, std::uint16_t, int>> xfList;
    // Gives the format index for a cell, adding number format and combination on first use. The 16
    // formats written before these (15 styles and the default cell format) take 0 to 15, so entry
    // n of xfList is number 16 + n. A bold caption in the first cell therefore gets 16.
    auto xfOf = [&](const Celula& c) {
        std::uint16_t fmt = 0;
        if (!c.formato.empty()) {
            auto it = formats.find(c.formato);
            if (it == formats.end())
                it = formats.emplace(c.formato, static_cast<std::uint16_t>(164 + formats.size())).first;
            fmt = it->second;
        }
        const auto key = std::make_tuple(c.negrito, fmt, c.recuo);
        auto it = xfs.find(key);
        if (it == xfs.end()) {
            it = xfs.emplace(key, static_cast<std::uint16_t>(16 + xfList.size())).first;
            xfList.push_back(key);
        }
        return it->second;
    };

    std::vector<std::u16string> strings;
    std::unordered_map<std::u16string, std::uint32_t> stringIndex;
    std::uint32_t stringCount = 0;

    // The sheet first, so that every format and string is known for the globals. Its records go in
    // the order the format lays down: column widths, dimensions, the rows in blocks of 32 (each
    // block's ROW records, then its cells), the window.
    Bytes sheet;
    record(sheet, 0x0809, bof(0x0010));
    for (std::size_t c = 0; c < g.larguras.size(); ++c) {
        Bytes ci;
        ci.u16(static_cast<std::uint16_t>(c));
        ci.u16(static_cast<std::uint16_t>(c));
        // Excel measures widths in 1/256 of a character: 12 characters are stored as 3072.
        ci.u16(static_cast<std::uint16_t>(g.larguras[c] * 256));
        ci.u16(15);
        ci.u16(0);
        ci.u16(0);
        record(sheet, 0x007D, ci);
    }
    {
        Bytes d;
        d.u32(0);
        d.u32(static_cast<std::uint32_t>(g.linhas.size()));
        d.u16(0);
        d.u16(static_cast<std::uint16_t>(p.colunas.size()));
        d.u16(0);
        record(sheet, 0x0200, d);
    }
    // One past the last filled column of a row, 0 when nothing is filled. Such a row gets no ROW
    // record, and it has no cells to write either.
    auto ultimaColuna = [&](std::size_t r) {
        std::size_t n = g.linhas[r].size();
        while (n > 0 && g.linhas[r][n - 1].tipo == Celula::Tipo::Vazia)
            --n;
        return n;
    };
    for (std::size_t bloco = 0; bloco < g.linhas.size(); bloco += 32) {
        const std::size_t fimBloco = std::min(g.linhas.size(), bloco + 32);
        for (std::size_t r = bloco; r < fimBloco; ++r) {
            const std::size_t colunas = ultimaColuna(r);
            if (colunas == 0) continue;
            Bytes row;
            row.u16(static_cast<std::uint16_t>(r));
            row.u16(0);
            row.u16(static_cast<std::uint16_t>(colunas));
            row.u16(0x00FF); // default height
            row.u16(0);
            row.u16(0);
            row.u16(0x0100);
            row.u16(0x000F);
            record(sheet, 0x0208, row);
        }
        for (std::size_t r = bloco; r < fimBloco; ++r) {
            for (std::size_t c = 0; c < g.linhas[r].size(); ++c) {
                const Celula& cel = g.linhas[r][c];
                if (cel.tipo == Celula::Tipo::Vazia) continue;
                Bytes b;
                b.u16(static_cast<std::uint16_t>(r));
                b.u16(static_cast<std::uint16_t>(c));
                b.u16(xfOf(cel));
                switch (cel.tipo) {
                case Celula::Tipo::Numero:
                    b.f64(cel.numero);
                    record(sheet, 0x0203, b); // NUMBER
                    break;
                case Celula::Tipo::Logico:
                    b.u8(cel.logico ? 1 : 0);
                    b.u8(0);
                    record(sheet, 0x0205, b); // BOOLERR
                    break;
                case Celula::Tipo::Texto: {
                    auto s = utf16(cel.texto);
                    // Equal texts share one entry and the cell stores only its index. Two cells
                    // with "Total" add one string but raise stringCount by two, as the table's
                    // header asks for both figures.
                    auto it = stringIndex.find(s);
                    if (it == stringIndex.end()) {
                        it = stringIndex.emplace(s, static_cast<std::uint32_t>(strings.size())).first;
                        strings.push_back(std::move(s));
                    }
                    ++stringCount;
                    b.u32(it->second);
                    record(sheet, 0x00FD, b); // LABELSST
                    break;
                }
                case Celula::Tipo::Vazia:
                    break;
                }
            }
        }
    }
    {
        Bytes w;
        w.u16(0x06B6); // grid lines, headers, zeros, outline, selected, shown
        w.u16(0);
        w.u16(0);
        w.u16(64);
        w.u16(0);
        w.u16(0);
        w.u16(0);
        w.u32(0);
        record(sheet, 0x023E, w);
    }
    record(sheet, 0x000A, Bytes());

    Bytes globals;
    record(globals, 0x0809, bof(0x0005));
    {
        Bytes cp;
        cp.u16(1200); // texts in UTF-16
        record(globals, 0x0042, cp);
        Bytes w;
        for (std::uint16_t v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
            w.u16(v);
        record(globals, 0x003D, w);
        // Must agree with SerialData, which counts days in this same system; with the other one
        // every date would shift by about four years.
        Bytes dm;
        dm.u16(0); // 1900 date system
        record(globals, 0x0022, dm);
    }
    // Fonts 0 to 3 plain, then the bold one, which takes number 5 (there is no font 4).
    for (int i = 0; i < 4; ++i)
        record(globals, 0x0031, font(false));
    record(globals, 0x0031, font(true));
    // The map runs in order of the format text, not of the number. That does no harm, because each
    // record carries its own id.
    for (const auto& [code, id] : formats) {
        Bytes f;
        f.u16(id);
        const auto s = utf16(code);
        f.u16(static_cast<std::uint16_t>(s.size()));
        f.u8(1);
        f.chars(s);
        record(globals, 0x041E, f);
    }
    for (int i = 0; i < 15; ++i)
        record(globals, 0x00E0, xf(0, 0, true, 0, i == 0 ? 0x00 : 0xF4));
    record(globals, 0x00E0, xf(0, 0, false, 0, 0x00)); // 15: the default cell format
    // Must follow xfList exactly, after the 16 records above, since the cells already written
    // refer to these positions.
    for (const auto& [bold, fmt, indent] : xfList)
        record(globals, 0x00E0, xf(bold ? 5 : 0, fmt, false, indent, 0xFC)); // all its own
    {
        Bytes st;
        st.u16(0x8000); // built-in style on XF 0
        st.u8(0);       // Normal
        st.u8(0xFF);
        record(globals, 0x0293, st);
    }
    // Where the sheet position will be patched: the first field of the next record, after its four
    // header bytes. It has to be taken before that record is appended.
    const std::size_t boundSheetAt = globals.size() + 4;
    {
        Bytes bs;
        bs.u32(0); // the sheet's position, filled in below
        bs.u8(0);
        bs.u8(0);
        // Excel refuses these characters in a sheet name and allows at most 31. They become '_'
        // and a longer name is cut, so the name shown can differ from the one given.
        std::u16string nome = utf16(p.nome.empty() ? std::string("Planilha1") : p.nome);
        for (auto& ch : nome)
            if (ch == u'[' || ch == u']' || ch == u':' || ch == u'*' || ch == u'?' || ch == u'/' || ch == u'\\')
                ch = u'_';
        if (nome.size() > 31) nome.resize(31);
        bs.u8(static_cast<std::uint8_t>(nome.size()));
        bs.u8(1);
        bs.chars(nome);
        record(globals, 0x0085, bs);
    }
    // The string index stores positions counted from the start of the stream. They hold because
    // globals is the first part of it and nothing is inserted before this point later.
    sharedStrings(globals, strings, stringCount);
    record(globals, 0x000A, Bytes());

    // The sheet follows straight after the globals, so their final size is its position. Only four
    // bytes already reserved are overwritten, low byte first, and no record moves.
    const auto pos = static_cast<std::uint32_t>(globals.size());
    for (int i = 0; i < 4; ++i)
        globals.b[boundSheetAt + static_cast<std::size_t>(i)] = static_cast<char>((pos >> (8 * i)) & 0xFF);
    return globals.b + sheet.b;
}

// ---- OLE2 compound file holding the one stream "Workbook" ----

constexpr std::uint32_t kFreeSect = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC,
                        kNoStream = 0xFFFFFFFF;
constexpr std::size_t kSector = 512;

// Writes one 128-byte directory entry; four of them fill a sector. The name field is 64 bytes with
// its terminator, so a name may have 31 characters at most. Its length is stored in bytes,
// terminator included: "Workbook" gives (8 + 1) * 2 = 18.
void directoryEntry(Bytes& out, const std::u16string& name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                    std::uint32_t size) {
    const std::size_t begin = out.size();
    out.chars(name);
    while (out.size() - begin < 64)
        out.u8(0);
    out.u16(name.empty() ? 0 : static_cast<std::uint16_t>((name.size() + 1) * 2));
    out.u8(type);
    out.u8(type == 0 ? 0 : 1); // black
    out.u32(kNoStream);
    out.u32(kNoStream);
    out.u32(child);
    for (int i = 0; i < 16 + 4 + 16; ++i) // class id, state bits, both times
        out.u8(0);
    out.u32(start);
    out.u32(size);
    out.u32(0);
}

// Lays the file out in 512-byte sectors: header, stream, directory, FAT, then DIFAT. Sector
// numbers leave the header out, so the stream starts at sector 0. The parts joined at the end must
// keep the order these numbers assume.
std::string compoundFile(std::string stream) {
    // A stream below 4096 bytes would go to the mini stream; trailing zeros after the last record
    // keep it in whole sectors, which every reader takes.
    if (stream.size() < 4096) stream.resize(4096, '\0');
    // Taken before rounding up to whole sectors, because the directory stores the stream's length
    // and not the space it fills. 5000 bytes keep the size 5000 but take 10 sectors.
    const std::uint32_t size = static_cast<std::uint32_t>(stream.size());
    stream.resize((stream.size() + kSector - 1) / kSector * kSector, '\0');
    const std::uint32_t w = static_cast<std::uint32_t>(stream.size() / kSector);

    // The FAT also lists its own sectors and those of the DIFAT, so its size depends on itself and
    // is raised until it settles. For 1000 stream sectors the first guess of 1 gives a total of
    // 1002 and a need of 8; with 8 the total is 1009, still 8, and the loop ends. The header has
    // room for 109 FAT sectors, and past that each DIFAT sector holds 127 more.
    std::uint32_t fatSectors = 1, difatSectors = 0;
    while (true) {
        const std::uint32_t total = w + 1 + fatSectors + difatSectors;
        const std::uint32_t needFat = (total + 127) / 128;
        const std::uint32_t needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const std::uint32_t dirSector = w, firstFat = w + 1, firstDifat = w + 1 + fatSectors;

    // One entry per sector, naming the next in its chain. The stream runs through consecutive
    // sectors up to an end mark, the directory is a chain of one, and entries past the end of the
    // file stay free.
    std::vector<std::uint32_t> fat(static_cast<std::size_t>(fatSectors) * 128, kFreeSect);
    for (std::uint32_t i = 0; i < w; ++i)
        fat[i] = i + 1 == w ? kEndOfChain : i + 1;
    fat[dirSector] = kEndOfChain;
    for (std::uint32_t i = 0; i < fatSectors; ++i)
        fat[firstFat + i] = kFatSect;
    for (std::uint32_t i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = kDifSect;

    // The fields come to 76 bytes and the 109 FAT positions to 436, exactly the 512 that every
    // later sector offset counts on. A field added or resized here would shift the whole file.
    Bytes header;
    for (std::uint8_t b : {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})
        header.u8(b);
    for (int i = 0; i < 16; ++i)
        header.u8(0);
    header.u16(0x003E);
    header.u16(0x0003);
    header.u16(0xFFFE);
    header.u16(0x0009);
    header.u16(0x0006);
    for (int i = 0; i < 6; ++i)
        header.u8(0);
    header.u32(0);
    header.u32(fatSectors);
    header.u32(dirSector);
    header.u32(0);
    header.u32(0x1000);
    header.u32(kEndOfChain); // no mini FAT
    header.u32(0);
    header.u32(difatSectors ? firstDifat : kEndOfChain);
    header.u32(difatSectors);
    for (std::uint32_t i = 0; i < 109; ++i)
        header.u32(i < fatSectors ? firstFat + i : kFreeSect);

    Bytes dir;
    // The root's child is entry 1, the workbook, whose data starts at sector 0. The two blank
    // entries fill the directory up to one full sector.
    directoryEntry(dir, u"Root Entry", 5, 1, kEndOfChain, 0);
    directoryEntry(dir, u"Workbook", 2, kNoStream, 0, size);
    directoryEntry(dir, u"", 0, kNoStream, 0, 0);
    directoryEntry(dir, u"", 0, kNoStream, 0, 0);

    Bytes tables;
    for (std::uint32_t v : fat)
        tables.u32(v);
    // Carries on the list of FAT sectors where the header stopped, so the first entry here is
    // number 109. The last of the 128 places in each sector points to the next DIFAT sector or
    // ends the chain.
    for (std::uint32_t d = 0; d < difatSectors; ++d) {
        for (std::uint32_t i = 0; i < 127; ++i) {
            const std::uint32_t n = 109 + d * 127 + i;
            tables.u32(n < fatSectors ? firstFat + n : kFreeSect);
        }
        tables.u32(d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
    }
    return header.b + stream + dir.b + tables.b;
}

// ---- Office Open XML through libxlsxwriter ----

struct WorkbookCloser {
    // Frees the workbook when an exception leaves GravaXlsx early. Closing also writes the file,
    // but only to the temporary path, and the result can be ignored because commit is not reached.
    void operator()(lxw_workbook* wb) const {
        if (wb) workbook_close(wb);
    }
};

void check(lxw_error e) {
    if (e != LXW_NO_ERROR) throw std::runtime_error(std::string("Erro ao gravar a planilha: ") + lxw_strerror(e));
}

} // namespace

// The whole file is built in memory before writeFile is called, so a table over the limits or a
// text too long fails before the target is touched.
void GravaXls(const Planilha& planilha, const std::string& arquivo) {
    const Grade g = monta(planilha);
    io::writeFile(arquivo, compoundFile(workbookStream(planilha, g)));
}

// Checks the limits before anything is opened. The workbook is declared after the temporary file
// and so is closed before it on every way out, which keeps the library from writing to a path
// already given up.
void GravaXlsx(const Planilha& planilha, const std::string& arquivo) {
    const Grade g = monta(planilha);
    if (g.linhas.size() > 1048576 || planilha.colunas.size() > 16384)
        throw std::runtime_error("A planilha comporta no máximo 1048576 linhas e 16384 colunas.");
    // The library writes by file name: it gets the temporary file, which goes in place only when complete.
    io::AtomicFile arquivoNovo(arquivo);
    std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new(arquivoNovo.tempPath().c_str()));
    if (!wb) throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo);
    std::string nome = planilha.nome.empty() ? std::string("Planilha1") : planilha.nome;
    for (auto& ch : nome)
        if (std::strchr("[]:*?/\\", ch)) ch = '_';
    // Measured in UTF-16 units, as Excel counts them. A name that is too long is replaced whole
    // here, while the XLS writer cuts it to 31.
    if (utf16(nome).size() > 31) nome = "Planilha1";
    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), nome.c_str());
    if (!ws) throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo);

    std::map<std::tuple<bool, std::string, int>, lxw_format*> formats;
    // Makes one library format for each combination of bold, number format and indent, and reuses
    // it. A plain cell gets nullptr, the library's default. The workbook owns the formats and
    // frees them on closing, so the map must not be used after that.
    auto formatOf = [&](const Celula& c) -> lxw_format* {
        if (!c.negrito && c.formato.empty() && c.recuo == 0) return nullptr;
        auto& f = formats[std::make_tuple(c.negrito, c.formato, c.recuo)];
        if (!f) {
            f = workbook_add_format(wb.get());
            if (c.negrito) format_set_bold(f);
            if (!c.formato.empty()) format_set_num_format(f, c.formato.c_str());
            if (c.recuo > 0) format_set_indent(f, static_cast<uint8_t>(c.recuo));
        }
        return f;
    };
    for (std::size_t c = 0; c < g.larguras.size(); ++c)
        check(worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), g.larguras[c], nullptr));
    for (std::size_t r = 0; r < g.linhas.size(); ++r) {
        for (std::size_t c = 0; c < g.linhas[r].size(); ++c) {
            const Celula& cel = g.linhas[r][c];
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            switch (cel.tipo) {
            case Celula::Tipo::Numero:
                check(worksheet_write_number(ws, row, col, cel.numero, formatOf(cel)));
                break;
            case Celula::Tipo::Texto:
                check(worksheet_write_string(ws, row, col, cel.texto.c_str(), formatOf(cel)));
                break;
            case Celula::Tipo::Logico:
                check(worksheet_write_boolean(ws, row, col, cel.logico ? 1 : 0, formatOf(cel)));
                break;
            case Celula::Tipo::Vazia:
                break;
            }
        }
    }
    // Cleared first so that an old error from some earlier call is not taken for the reason this
    // one failed.
    errno = 0;
    // Released before closing, since workbook_close frees the workbook even when it fails and the
    // guard would otherwise close it a second time.
    const lxw_error e = workbook_close(wb.release());
    // The library says only that the file failed; errno still holds the system's reason.
    if (e != LXW_NO_ERROR && errno != 0) throw io::FileError(arquivo, errno);
    // Reached with an error only when the system gave no reason; the library's own message is used
    // then. After it the temporary file is complete and can take the target's place.
    check(e);
    arquivoNovo.commit();
}

} // namespace planilha
