#include "platform/db/Query.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/text/Strings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace db {

namespace {

// A column's name as the host's database gives it: the server folds unquoted names to lower case,
// where the host's folds them to upper case; a name with a capital letter was quoted and is kept.
std::string fieldNameOf(std::string_view name) {
    return text::LowerCase(name) == name ? text::UpperCase(name) : std::string(name);
}

FieldType typeOf(unsigned oid) {
    switch (oid) {
    case 16:
        return FieldType::Boolean;
    case 17:
        return FieldType::Blob;
    case 20:
        return FieldType::LargeInt;
    case 21:
    case 23:
    case 26:
        return FieldType::Integer;
    case 700:
    case 701:
        return FieldType::Float;
    case 1700:
        return FieldType::Decimal;
    case 1082:
        return FieldType::Date;
    case 1083:
        return FieldType::Time;
    case 1114:
    case 1184:
        return FieldType::DateTime;
    case 114:
    case 3802:
        return FieldType::Memo;
    case 18:
    case 19:
    case 25:
    case 705:
    case 1042:
    case 1043:
        return FieldType::String;
    default:
        return FieldType::Unknown;
    }
}

int sizeOf(unsigned oid, int mod) {
    if ((oid == 1042 || oid == 1043) && mod >= 4) return mod - 4;
    if (oid == 1700 && mod >= 4) return ((mod - 4) >> 16) & 0xffff;
    return 0;
}

std::string unhex(std::string_view s) {
    std::string out;
    if (s.size() >= 2 && s[0] == '\\' && s[1] == 'x') {
        out.reserve((s.size() - 2) / 2);
        for (size_t i = 2; i + 1 < s.size(); i += 2) {
            unsigned v = 0;
            std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
            out += static_cast<char>(v);
        }
        return out;
    }
    size_t len = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(std::string(s).c_str()), &len);
    if (raw) {
        out.assign(reinterpret_cast<char*>(raw), len);
        PQfreemem(raw);
    }
    return out;
}

// A value read from the server's text into the kind of its column.
Variant fromText(FieldType type, std::string_view s) {
    switch (type) {
    case FieldType::Boolean:
        return s == "t";
    case FieldType::Integer:
    case FieldType::LargeInt: {
        std::int64_t v = 0;
        std::from_chars(s.data(), s.data() + s.size(), v);
        return v;
    }
    case FieldType::Float:
        return std::strtod(std::string(s).c_str(), nullptr);
    case FieldType::Decimal: {
        if (auto d = Decimal::parse(s)) return *d;
        return std::string(s);
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        // A zone offset of timestamptz: the wall clock as the session shows it counts.
        std::string_view t = s;
        if (t.size() > 19) {
            const auto off = t.find_first_of("+-", 19);
            if (off != std::string_view::npos) t = t.substr(0, off);
        }
        if (auto d = text::strToDateTime(t)) return *d;
        return std::string(s);
    }
    case FieldType::Time: {
        if (auto d = text::strToDateTime("30/12/1899 " + std::string(s.substr(0, 15)))) return *d;
        return std::string(s);
    }
    case FieldType::Blob:
        return Blob{unhex(s)};
    default:
        return std::string(s);
    }
}

const Variant kNull;

} // namespace

// ---- construction ----

Query::Query() {
    SQL.OnChange = [this] { sqlChanged(); };
}

Query::Query(Database& database) : Query() {
    SetDatabase(&database);
}

Query::Query(std::string_view databaseName) : Query() {
    databaseName_ = std::string(databaseName);
}

Query::~Query() {
    closeSilently();
    for (auto* s : sources_)
        s->detach();
    if (database_) database_->detach(*this);
}

Database& Query::database() {
    return requireDatabase();
}

void Query::SetDatabase(Database* database) {
    if (database == database_) return;
    Close();
    if (database_) database_->detach(*this);
    database_ = database;
    if (database_) {
        database_->attach(*this);
        databaseName_ = database_->DatabaseName();
    }
}

void Query::SetDatabaseName(std::string_view databaseName) {
    Close();
    if (database_) database_->detach(*this);
    database_ = nullptr;
    databaseName_ = std::string(databaseName);
}

Database& Query::requireDatabase() {
    if (!database_) {
        Database* found = Database::Find(databaseName_);
        if (!found) throw Error("Database '" + databaseName_ + "' not found" + (Name.empty() ? "" : " (" + Name + ")"));
        SetDatabase(found);
    }
    return *database_;
}

// ---- SQL and parameters ----

void Query::sqlChanged() {
    if (Active()) Close();
    compiled_.reset();
    prepared_ = false;
    params_.Rebuild(sql::paramNames(SQL.Text()));
}

const CompiledSql& Query::compiled() {
    if (!compiled_) {
        auto c = std::make_unique<CompiledSql>();
        c->source = SQL.Text();
        c->translation = sql::translate(c->source);
        compiled_ = std::move(c);
    }
    return *compiled_;
}

void Query::Prepare() {
    compiled();
    prepared_ = true;
}

void Query::checkParamsBound() {
    for (const auto& name : compiled().translation.params) {
        const Param* p = params_.FindParam(name);
        if (!p || !p->Bound())
            throw Error("No value for parameter '" + name + "'" + (Name.empty() ? "" : " (" + Name + ")"));
    }
}

// ---- open and close ----

void Query::buildFields(PGresult* r) {
    achados_.clear();
    auto& session = database_->session();
    const int n = PQnfields(r);
    bool reuse = static_cast<int>(spareFields_.size()) == n;
    std::vector<unsigned> oids(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        oids[i] = PQftype(r, i);
        if (reuse) {
            const Field& f = *spareFields_[static_cast<size_t>(i)];
            reuse = f.typeOid_ == oids[i] && text::SameText(f.name_, PQfname(r, i));
        }
    }
    if (reuse) {
        fields_ = std::move(spareFields_);
        spareFields_.clear();
        return;
    }
    spareFields_.clear();
    fields_.clear();
    for (int i = 0; i < n; ++i) {
        unsigned oid = oids[i];
        FieldType type = typeOf(oid);
        if (type == FieldType::Unknown) {
            const unsigned base = session.baseType(oid);
            type = typeOf(base);
            if (type == FieldType::Unknown) type = FieldType::String;
        }
        fields_.push_back(std::make_unique<Field>(*this, i, fieldNameOf(PQfname(r, i)), type,
                                                  sizeOf(oid, PQfmod(r, i)), oids[i]));
    }
}

void Query::loadRows(PGresult* r) {
    const int rows = PQntuples(r);
    const int cols = PQnfields(r);
    rows_.clear();
    rows_.reserve(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        Row row;
        row.id = nextRowId_++;
        row.values.reserve(static_cast<size_t>(cols));
        for (int c = 0; c < cols; ++c) {
            if (PQgetisnull(r, i, c)) {
                row.values.emplace_back();
            } else {
                row.values.push_back(
                    fromText(fields_[static_cast<size_t>(c)]->DataType(),
                             std::string_view(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c)))));
            }
        }
        rows_.push_back(std::move(row));
    }
    rebuildVisible();
}

void Query::Open() {
    if (Active()) return;
    Database& db = requireDatabase();
    if (!db.Connected()) db.Open();
    fire(BeforeOpen);
    if (UniDirectional) {
        openStream(db);
    } else {
        const auto& tr = compiled().translation;
        checkParamsBound();
        Result r = db.session().run(tr, [this](const std::string& name) { return toWire(params_.ParamByName(name)); });
        if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK)
            throw Error("The statement returned no rows to browse" + (Name.empty() ? "" : " (" + Name + ")"));
        buildFields(r.get());
        loadRows(r.get());
    }
    state_ = DataSetState::Browse;
    setCurrent(0);
    // The data sources first, so a handler that changes a control (a grid's columns) acts on the
    // controls as they stand for the new rows.
    notify(DataEvent::ActiveChanged);
    notify(DataEvent::DataSetChanged);
    fire(AfterOpen);
    scrolled();
}

// ---- forward-only reads ----

void Query::openStream(Database& db) {
    const auto& tr = compiled().translation;
    if (tr.kind != sql::Kind::Plain)
        throw Error("Only a plain statement can be read forward only" + (Name.empty() ? "" : " (" + Name + ")"));
    for (const auto* s : sources_)
        if (s->walkedByGrid())
            throw Error("A forward-only query cannot be shown in a grid" + (Name.empty() ? "" : " (" + Name + ")"));
    if (FetchRows < 1) throw Error("FetchRows must be at least 1" + (Name.empty() ? "" : " (" + Name + ")"));
    checkParamsBound();
    auto& session = db.session();
    if (cursor_.empty()) cursor_ = session.newCursorName();
    try {
        session.declareCursor(cursor_, tr.statement,
                              [this](const std::string& name) { return toWire(params_.ParamByName(name)); });
    } catch (const Error& e) {
        throw Error((Name.empty() ? std::string("query") : Name) + ": " + e.what(), e.sqlState());
    }
    streaming_ = true;
    streamEnd_ = false;
    rowsBefore_ = 0;
    Result r;
    try {
        r = session.fetch(cursor_, FetchRows);
    } catch (const Error& e) {
        streamFailed(e);
    }
    buildFields(r.get());
    loadRows(r.get());
    streamEnd_ = PQntuples(r.get()) < FetchRows;
}

[[noreturn]] void Query::streamFailed(const Error& e) {
    // The cursor is of no more use; the query closes so that it can be opened again.
    closeSilently();
    notify(DataEvent::ActiveChanged);
    notify(DataEvent::DataSetChanged);
    throw Error((Name.empty() ? std::string("query") : Name) + ": reading the next rows failed: " + e.what(),
                e.sqlState());
}

bool Query::fetchBatch() {
    if (streamEnd_) return false;
    Result r;
    try {
        r = requireDatabase().session().fetch(cursor_, FetchRows);
    } catch (const Error& e) {
        streamFailed(e);
    }
    const int n = PQntuples(r.get());
    streamEnd_ = n < FetchRows;
    if (n == 0) return false; // the last batch stays, its last row current
    rowsBefore_ += static_cast<int>(visible_.size());
    loadRows(r.get());
    return true;
}

int Query::moveForward(int distance) {
    int moved = 0;
    while (moved < distance) {
        if (current_ + 1 < static_cast<int>(visible_.size())) {
            ++current_;
        } else if (fetchBatch()) {
            current_ = 0;
        } else {
            break;
        }
        ++moved;
    }
    if (distance > 0) eof_ = moved < distance;
    if (moved > 0) {
        bof_ = false;
        scrolled();
    }
    return moved;
}

void Query::requireScrollable(const char* what) const {
    if (streaming_)
        throw Error(std::string("Operation not allowed on a forward-only query (") + what +
                    (Name.empty() ? "" : ", " + Name) + ")");
}

void Query::closeSilently() {
    if (streaming_) {
        streaming_ = false;
        if (database_) database_->session().closeCursor(cursor_);
    }
    state_ = DataSetState::Inactive;
    rows_.clear();
    visible_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    editBuffer_ = Row{};
    editModified_ = false;
    if (!fields_.empty()) spareFields_ = std::move(fields_);
    fields_.clear();
    achados_.clear();
}

void Query::Close() {
    if (!Active()) return;
    fire(BeforeClose);
    closeSilently();
    notify(DataEvent::ActiveChanged);
    notify(DataEvent::DataSetChanged);
    fire(AfterClose);
}

void Query::ExecSQL() {
    Database& db = requireDatabase();
    if (!db.Connected()) db.Open();
    const auto& tr = compiled().translation;
    checkParamsBound();
    Result r = db.session().run(tr, [this](const std::string& name) { return toWire(params_.ParamByName(name)); });
    rowsAffected_ = 0;
    if (r) {
        const char* n = PQcmdTuples(r.get());
        if (n && *n) rowsAffected_ = std::atoll(n);
    }
}

void Query::Refresh() {
    requireActive("Refresh");
    checkNotEditing("Refresh");
    const int rec = RecNo();
    const bool forwardOnly = streaming_;
    closeSilently();
    Open();
    if (!forwardOnly && rec > 1 && !visible_.empty()) SetRecNo(std::min(rec, RecordCount()));
}

// ---- navigation ----

void Query::requireActive(const char* what) const {
    if (!Active())
        throw Error(std::string("Cannot perform this operation on a closed dataset (") + what +
                    (Name.empty() ? "" : ", " + Name) + ")");
}

void Query::checkNotEditing(const char*) {
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        if (editModified_)
            Post();
        else
            Cancel();
    }
}

void Query::rebuildVisible() {
    visible_.clear();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].status != UpdateStatus::Deleted) visible_.push_back(static_cast<int>(i));
}

void Query::setCurrent(int visibleIndex) {
    if (visible_.empty()) {
        current_ = -1;
        eof_ = bof_ = true;
        return;
    }
    current_ = std::clamp(visibleIndex, 0, static_cast<int>(visible_.size()) - 1);
    bof_ = current_ == 0;
    eof_ = false;
}

// As everywhere here: the data sources are told before the After event runs.
void Query::scrolled() {
    notify(DataEvent::DataSetScrolled);
    fire(AfterScroll);
}

void Query::First() {
    requireActive("First");
    checkNotEditing("First");
    if (streaming_ && (rowsBefore_ > 0 || current_ > 0))
        throw Error("First after Next on a forward-only query: open it again" +
                    (Name.empty() ? "" : " (" + Name + ")"));
    setCurrent(0);
    bof_ = true;
    scrolled();
}

void Query::Last() {
    requireActive("Last");
    requireScrollable("Last");
    checkNotEditing("Last");
    setCurrent(static_cast<int>(visible_.size()) - 1);
    eof_ = true;
    bof_ = visible_.empty();
    scrolled();
}

void Query::Next() {
    MoveBy(1);
}
void Query::Prior() {
    MoveBy(-1);
}

int Query::MoveBy(int distance) {
    requireActive("MoveBy");
    if (streaming_) {
        if (distance < 0) requireScrollable("Prior");
        return moveForward(distance);
    }
    checkNotEditing("MoveBy");
    if (visible_.empty()) {
        eof_ = bof_ = true;
        return 0;
    }
    const int last = static_cast<int>(visible_.size()) - 1;
    const int target = std::clamp(current_ + distance, 0, last);
    const int moved = target - current_;
    current_ = target;
    eof_ = distance > 0 && moved < distance;
    bof_ = distance < 0 && moved > distance;
    if (moved != 0) {
        if (distance > 0) bof_ = false;
        if (distance < 0) eof_ = false;
        scrolled();
    }
    return moved;
}

int Query::RecordCount() const {
    requireActive("RecordCount");
    requireScrollable("RecordCount");
    return static_cast<int>(visible_.size());
}

bool Query::IsEmpty() const {
    requireActive("IsEmpty");
    // A forward-only query keeps its last batch at the end: empty only when there never was a row.
    return visible_.empty();
}

int Query::RecNo() const {
    requireActive("RecNo");
    return current_ < 0 ? 0 : rowsBefore_ + current_ + 1;
}

void Query::SetRecNo(int recNo) {
    requireActive("RecNo");
    requireScrollable("RecNo");
    checkNotEditing("RecNo");
    if (visible_.empty()) return;
    setCurrent(recNo - 1);
    scrolled();
}

namespace {

bool matches(FieldType type, const Variant& cell, const Variant& wanted, const LocateOptions& o) {
    if (cell.isNull() || wanted.isNull()) return cell.isNull() && wanted.isNull();
    try {
        switch (type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::Decimal:
            return cell.toDecimal() == wanted.toDecimal();
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            return cell.toDateTime() == wanted.toDateTime();
        case FieldType::Boolean:
            return cell.toBool() == wanted.toBool();
        default:
            break;
        }
    } catch (const Error&) {
        return false;
    }
    std::string a = cell.toString(), b = wanted.toString();
    if (o.caseInsensitive) {
        a = text::UpperCase(a);
        b = text::UpperCase(b);
    }
    return o.partialKey ? a.compare(0, b.size(), b) == 0 : a == b;
}

} // namespace

bool Query::Locate(std::string_view fieldNames, const std::vector<Variant>& values, LocateOptions options) {
    requireActive("Locate");
    requireScrollable("Locate");
    checkNotEditing("Locate");
    std::vector<Field*> fields;
    size_t start = 0;
    while (start <= fieldNames.size()) {
        auto end = fieldNames.find(';', start);
        if (end == std::string_view::npos) end = fieldNames.size();
        auto name = fieldNames.substr(start, end - start);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        if (!name.empty()) fields.push_back(&FieldByName(name));
        start = end + 1;
    }
    if (fields.size() != values.size()) throw Error("Locate needs one value per field");
    for (size_t v = 0; v < visible_.size(); ++v) {
        const Row& row = rows_[static_cast<size_t>(visible_[v])];
        bool all = true;
        for (size_t k = 0; k < fields.size() && all; ++k)
            all =
                matches(fields[k]->DataType(), row.values[static_cast<size_t>(fields[k]->Index())], values[k], options);
        if (all) {
            setCurrent(static_cast<int>(v));
            scrolled();
            return true;
        }
    }
    return false;
}

Bookmark Query::GetBookmark() const {
    requireScrollable("GetBookmark");
    const Row* r = currentRow();
    return Bookmark{r ? r->id : 0};
}

bool Query::BookmarkValid(const Bookmark& b) const {
    if (!Active() || b.id == 0 || streaming_) return false;
    return std::any_of(visible_.begin(), visible_.end(),
                       [&](int i) { return rows_[static_cast<size_t>(i)].id == b.id; });
}

void Query::GotoBookmark(const Bookmark& b) {
    requireActive("GotoBookmark");
    requireScrollable("GotoBookmark");
    checkNotEditing("GotoBookmark");
    for (size_t v = 0; v < visible_.size(); ++v)
        if (rows_[static_cast<size_t>(visible_[v])].id == b.id) {
            setCurrent(static_cast<int>(v));
            scrolled();
            return;
        }
    throw Error("Record not found" + (Name.empty() ? "" : " (" + Name + ")"));
}

// ---- fields ----

Field& Query::Fields(int index) {
    if (index < 0 || index >= FieldCount())
        throw Error("Field index out of range (" + std::to_string(index) + (Name.empty() ? "" : ", " + Name) + ")");
    return *fields_[static_cast<size_t>(index)];
}

Field* Query::FindField(std::string_view name) {
    if (auto it = achados_.find(name); it != achados_.end()) return it->second;
    for (auto& f : fields_)
        if (text::SameText(f->FieldName(), name)) {
            achados_.emplace(std::string(name), f.get());
            return f.get();
        }
    return nullptr;
}

Field& Query::FieldByName(std::string_view name) {
    if (auto* f = FindField(name)) return *f;
    throw Error("Field '" + text::UpperCase(name) + "' not found" + (Name.empty() ? "" : " (" + Name + ")"));
}

std::vector<std::string> Query::FieldNames() const {
    std::vector<std::string> names;
    for (const auto& f : fields_)
        names.push_back(f->FieldName());
    return names;
}

const Variant& Query::CellValue(int row, int fieldIndex) const {
    requireActive("cell value");
    requireScrollable("cell value");
    if (row < 0 || row >= static_cast<int>(visible_.size()) || fieldIndex < 0 || fieldIndex >= FieldCount())
        throw Error("Cell out of range (" + std::to_string(row) + ", " + std::to_string(fieldIndex) +
                    (Name.empty() ? "" : ", " + Name) + ")");
    if (row == current_ && (state_ == DataSetState::Edit || state_ == DataSetState::Insert))
        return editBuffer_.values[static_cast<size_t>(fieldIndex)];
    return rows_[static_cast<size_t>(visible_[static_cast<size_t>(row)])].values[static_cast<size_t>(fieldIndex)];
}

std::string Query::CellText(int row, int fieldIndex) const {
    const Variant& v = CellValue(row, fieldIndex);
    return fields_[static_cast<size_t>(fieldIndex)]->textOf(v);
}

Query::Row* Query::currentRow() {
    if (current_ < 0 || current_ >= static_cast<int>(visible_.size())) return nullptr;
    return &rows_[static_cast<size_t>(visible_[static_cast<size_t>(current_)])];
}

const Query::Row* Query::currentRow() const {
    return const_cast<Query*>(this)->currentRow();
}

const Variant& Query::currentValue(int index) const {
    requireActive("field value");
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return editBuffer_.values[static_cast<size_t>(index)];
    const Row* r = currentRow();
    return r ? r->values[static_cast<size_t>(index)] : kNull;
}

const Variant& Query::oldValue(int index) const {
    requireActive("old value");
    const Row* r = currentRow();
    if (!r || r->status == UpdateStatus::Inserted) return kNull;
    const auto& src = r->original.empty() ? r->values : r->original;
    return src[static_cast<size_t>(index)];
}

bool Query::blobModified(int index) const {
    if (!Active()) return false;
    const Row* r = (state_ == DataSetState::Edit || state_ == DataSetState::Insert) ? &editBuffer_ : currentRow();
    return r && !r->blobModified.empty() && r->blobModified[static_cast<size_t>(index)];
}

void Query::requireEditing(const char* what) const {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw Error(std::string("Dataset not in edit or insert mode (") + what + (Name.empty() ? "" : ", " + Name) +
                    ")");
}

void Query::setValue(int index, Variant value) {
    requireEditing("field value");
    const auto i = static_cast<size_t>(index);
    editBuffer_.values[i] = std::move(value);
    if (fields_[i]->DataType() == FieldType::Blob || fields_[i]->DataType() == FieldType::Memo) {
        editBuffer_.blobModified.resize(fields_.size(), false);
        editBuffer_.blobModified[i] = true;
    }
    editModified_ = true;
    notify(DataEvent::RecordChanged, fields_[i].get());
}

// ---- editing ----

bool Query::CanModify() const {
    return CachedUpdates || UpdateObject != nullptr;
}

void Query::Edit() {
    requireActive("Edit");
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
    requireScrollable("Edit");
    if (visible_.empty()) {
        Insert();
        return;
    }
    if (!CanModify()) throw Error("Cannot modify a read-only dataset" + (Name.empty() ? "" : " (" + Name + ")"));
    fire(BeforeEdit);
    editBuffer_ = *currentRow();
    editModified_ = false;
    state_ = DataSetState::Edit;
    notify(DataEvent::StateChanged);
    fire(AfterEdit);
}

void Query::startInsert(bool append) {
    requireActive(append ? "Append" : "Insert");
    requireScrollable(append ? "Append" : "Insert");
    if (!CanModify()) throw Error("Cannot modify a read-only dataset" + (Name.empty() ? "" : " (" + Name + ")"));
    checkNotEditing("Insert");
    fire(BeforeInsert);
    Row row;
    row.id = nextRowId_++;
    row.values.resize(fields_.size());
    row.status = UpdateStatus::Inserted;
    row.pending = true;
    size_t at = rows_.size();
    if (!append && current_ >= 0) at = static_cast<size_t>(visible_[static_cast<size_t>(current_)]);
    rows_.insert(rows_.begin() + static_cast<long>(at), row);
    rebuildVisible();
    const auto pos = std::find(visible_.begin(), visible_.end(), static_cast<int>(at)) - visible_.begin();
    setCurrent(static_cast<int>(pos));
    if (append) eof_ = true;
    editBuffer_ = row;
    editModified_ = false;
    state_ = DataSetState::Insert;
    fire(OnNewRecord);
    notify(DataEvent::StateChanged);
    notify(DataEvent::DataSetChanged);
    fire(AfterInsert);
}

void Query::Append() {
    startInsert(true);
}
void Query::Insert() {
    startInsert(false);
}

void Query::Post() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    notify(DataEvent::UpdateData);
    fire(BeforePost);
    Row& row = *currentRow();
    const bool inserting = state_ == DataSetState::Insert;
    if (!CachedUpdates) {
        // Written at once; a failure leaves the row in editing with its typed values.
        Row written = editBuffer_;
        written.original = row.original.empty() ? row.values : row.original;
        applyRow(written, inserting ? UpdateKind::Insert : UpdateKind::Modify);
        row.values = std::move(editBuffer_.values);
        row.original.clear();
        row.blobModified.clear();
        row.status = UpdateStatus::Unmodified;
        row.pending = false;
    } else if (inserting) {
        row.values = std::move(editBuffer_.values);
        row.blobModified = std::move(editBuffer_.blobModified);
        row.pending = false;
    } else {
        if (row.original.empty() && row.status != UpdateStatus::Inserted) row.original = row.values;
        row.values = std::move(editBuffer_.values);
        if (!editBuffer_.blobModified.empty()) row.blobModified = std::move(editBuffer_.blobModified);
        if (row.status == UpdateStatus::Unmodified) row.status = UpdateStatus::Modified;
    }
    editBuffer_ = Row{};
    editModified_ = false;
    state_ = DataSetState::Browse;
    notify(DataEvent::StateChanged);
    notify(DataEvent::DataSetChanged);
    fire(AfterPost);
}

void Query::Cancel() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    fire(BeforeCancel);
    if (state_ == DataSetState::Insert) {
        const auto at = visible_[static_cast<size_t>(current_)];
        rows_.erase(rows_.begin() + at);
        rebuildVisible();
        setCurrent(current_);
    }
    editBuffer_ = Row{};
    editModified_ = false;
    state_ = DataSetState::Browse;
    notify(DataEvent::StateChanged);
    notify(DataEvent::DataSetChanged);
    fire(AfterCancel);
}

void Query::Delete() {
    requireActive("Delete");
    requireScrollable("Delete");
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (visible_.empty())
        throw Error("Cannot perform this operation on an empty dataset" + (Name.empty() ? "" : " (" + Name + ")"));
    if (!CanModify()) throw Error("Cannot modify a read-only dataset" + (Name.empty() ? "" : " (" + Name + ")"));
    if (state_ == DataSetState::Edit) Cancel();
    fire(BeforeDelete);
    const auto at = static_cast<size_t>(visible_[static_cast<size_t>(current_)]);
    Row& row = rows_[at];
    if (!CachedUpdates) {
        Row written = row;
        if (!row.original.empty())
            written.original = row.original;
        else
            written.original = row.values;
        applyRow(written, UpdateKind::Delete);
        rows_.erase(rows_.begin() + static_cast<long>(at));
    } else if (row.status == UpdateStatus::Inserted) {
        rows_.erase(rows_.begin() + static_cast<long>(at));
    } else {
        if (row.original.empty()) row.original = row.values;
        row.status = UpdateStatus::Deleted;
    }
    rebuildVisible();
    setCurrent(current_);
    notify(DataEvent::DataSetChanged);
    fire(AfterDelete);
    scrolled();
}

// ---- cached updates ----

bool Query::UpdatesPending() const {
    // A row being inserted reaches the cache only when it is posted.
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const Row& r) { return r.status != UpdateStatus::Unmodified && !r.pending; });
}

UpdateStatus Query::GetUpdateStatus() const {
    const Row* r = currentRow();
    return r ? r->status : UpdateStatus::Unmodified;
}

void Query::applyRow(const Row& row, UpdateKind kind) {
    if (!UpdateObject) throw Error("No update object to write the changes of " + (Name.empty() ? "the query" : Name));
    const std::string text = UpdateObject->SQL(kind).Text();
    if (sql::onlyComments(text)) return;
    const auto tr = sql::translate(text);
    auto valueOf = [&](const std::string& name) -> WireValue {
        std::string_view fieldName = name;
        bool old = false;
        if (name.size() > 4 && text::UpperCase(name.substr(0, 4)) == "OLD_") {
            fieldName = std::string_view(name).substr(4);
            old = true;
        }
        Field* f = FindField(fieldName);
        if (!f) throw Error("Field '" + text::UpperCase(fieldName) + "' not found for parameter '" + name + "'");
        const auto i = static_cast<size_t>(f->Index());
        const Variant& v = !old                                   ? row.values[i]
                           : row.status == UpdateStatus::Inserted ? kNull
                           : row.original.empty()                 ? row.values[i]
                                                                  : row.original[i];
        // The column's kind decides how the value travels: dates typed, blobs as bytes, the rest as text.
        Param typed(name);
        if (v.isNull())
            typed.Clear(f->DataType() == FieldType::Unknown ? FieldType::String : f->DataType());
        else
            switch (f->DataType()) {
            case FieldType::Date:
                typed.AsDate(v.toDateTime());
                break;
            case FieldType::DateTime:
                typed.AsDateTime(v.toDateTime());
                break;
            case FieldType::Blob:
                typed.AsBlob(v.toBlob());
                break;
            default:
                typed.AsVariant(v);
            }
        return toWire(typed);
    };
    auto& session = requireDatabase().session();
    Result r = session.run(tr, valueOf);
    if (tr.kind == sql::Kind::Plain && r) {
        const char* n = PQcmdTuples(r.get());
        if (n && *n && std::atoll(n) != 1)
            throw Error(std::string("Update failed: the ") +
                        (kind == UpdateKind::Modify   ? "modify"
                         : kind == UpdateKind::Insert ? "insert"
                                                      : "delete") +
                        " statement of " + (Name.empty() ? "the query" : Name) + " changed " + n +
                        " rows instead of one");
    }
}

void Query::ApplyUpdates() {
    requireActive("ApplyUpdates");
    checkNotEditing("ApplyUpdates");
    if (!UpdatesPending()) return;
    Database& db = requireDatabase();
    if (!db.Connected()) db.Open();
    // All rows or none: a failure leaves the database, the transaction and the cache as they were.
    db.session().atomically([&] {
        for (const auto& row : rows_) {
            switch (row.status) {
            case UpdateStatus::Unmodified:
                break;
            case UpdateStatus::Modified:
                applyRow(row, UpdateKind::Modify);
                break;
            case UpdateStatus::Inserted:
                applyRow(row, UpdateKind::Insert);
                break;
            case UpdateStatus::Deleted:
                applyRow(row, UpdateKind::Delete);
                break;
            }
        }
    });
}

void Query::RevertRecord(const Bookmark& bookmark) {
    requireActive("RevertRecord");
    requireScrollable("RevertRecord");
    checkNotEditing("RevertRecord");
    const auto it =
        std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return bookmark.id != 0 && r.id == bookmark.id; });
    if (it == rows_.end() || it->status == UpdateStatus::Unmodified) return;
    const std::uint64_t id = it->id;
    if (it->status == UpdateStatus::Inserted) {
        rows_.erase(it);
    } else if (it->status == UpdateStatus::Deleted && !it->original.empty() && it->values != it->original) {
        // Changed before it was deleted: the change stays, still to be written.
        it->status = UpdateStatus::Modified;
    } else {
        if (!it->original.empty()) it->values = it->original;
        it->original.clear();
        it->blobModified.clear();
        it->status = UpdateStatus::Unmodified;
    }
    rebuildVisible();
    int pos = std::min(current_, static_cast<int>(visible_.size()) - 1);
    for (size_t i = 0; i < visible_.size(); ++i)
        if (rows_[static_cast<size_t>(visible_[i])].id == id) pos = static_cast<int>(i);
    setCurrent(pos);
    notify(DataEvent::DataSetChanged);
}

void Query::CommitUpdates() {
    if (!Active()) return;
    checkNotEditing("CommitUpdates");
    const Row* cur = currentRow();
    const std::uint64_t id = cur ? cur->id : 0;
    rows_.erase(
        std::remove_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.status == UpdateStatus::Deleted; }),
        rows_.end());
    for (auto& r : rows_) {
        r.status = UpdateStatus::Unmodified;
        r.original.clear();
        r.blobModified.clear();
    }
    rebuildVisible();
    int pos = current_;
    for (size_t v = 0; v < visible_.size(); ++v)
        if (rows_[static_cast<size_t>(visible_[v])].id == id) pos = static_cast<int>(v);
    setCurrent(pos);
}

void Query::CancelUpdates() {
    if (!Active()) return;
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Cancel();
    rows_.erase(
        std::remove_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.status == UpdateStatus::Inserted; }),
        rows_.end());
    for (auto& r : rows_) {
        if (!r.original.empty()) r.values = std::move(r.original);
        r.original.clear();
        r.blobModified.clear();
        r.status = UpdateStatus::Unmodified;
    }
    rebuildVisible();
    setCurrent(current_);
    notify(DataEvent::DataSetChanged);
    scrolled();
}

// ---- data sources ----

void Query::EnableControls() {
    if (controlsDisabled_ > 0 && --controlsDisabled_ == 0) notify(DataEvent::DataSetChanged);
}

void Query::notify(DataEvent event, const Field* field) {
    if (controlsDisabled_ > 0 || sources_.empty()) return;
    const auto copy = sources_;
    for (auto* s : copy)
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->notify(event, field);
}

void Query::addSource(DataSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void Query::removeSource(DataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

} // namespace db
