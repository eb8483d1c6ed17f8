#pragma once

#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/db/SqlText.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct pg_result PGresult;

namespace db {

class Database;
class DataSource;
class Error;
struct CompiledSql;
enum class DataEvent;

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // a text matches when it begins with the value looked for
};

// A position in a query's rows that survives edits and scrolling (not a reopen).
struct Bookmark {
    std::uint64_t id = 0;
    bool operator==(const Bookmark&) const = default;
};

// A query on a database: SQL text with :name parameters, its rows read whole at Open, browsed and
// edited in memory. Edits reach the database through an UpdateSql: at once, or with CachedUpdates
// only at ApplyUpdates.
// With UniDirectional set before Open the query reads forward only: rows come from a server-side
// cursor FetchRows at a time as Next walks, and the rows behind are dropped, so memory does not grow
// with the result. First (before the first Next), Next, Eof, RecNo, fields and parameters work as
// always; what needs rows already dropped or not read yet (RecordCount, Prior, Last, Locate,
// bookmarks, edits, grids) raises db::Error.
class Query {
public:
    using Event = std::function<void(Query&)>;

    Query();
    explicit Query(Database& database);
    // The database is looked up by name at the first use (as queries on "Data_Base" do).
    explicit Query(std::string_view databaseName);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // A name for messages ("Q_Registro0000").
    std::string Name;

    Database& database();
    void SetDatabase(Database* database);
    void SetDatabaseName(std::string_view databaseName);

    // Changing the text closes the query and re-reads its parameters; values bound to the names that
    // remain are kept.
    SqlText SQL;
    Params& GetParams() { return params_; }
    int ParamCount() const { return params_.Count(); }
    Param& ParamByName(std::string_view name) { return params_.ParamByName(name); }
    Param& ParamAt(int index) { return params_[index]; }

    // Prepared statements are kept per SQL text and connection anyway; these keep the host's calls.
    void Prepare();
    void UnPrepare() { prepared_ = false; }
    bool Prepared() const { return prepared_; }

    bool UniDirectional = false;
    int FetchRows = 1000;

    void Open();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    // Runs the text, rows or not; the query stays closed.
    void ExecSQL();
    // Rows written by the last ExecSQL.
    std::int64_t RowsAffected() const { return rowsAffected_; }
    // Reads the rows again with the same parameters, staying near the current row number.
    void Refresh();

    DataSetState State() const { return state_; }

    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    int RecordCount() const;
    // 1-based number of the current row, 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);
    // Field names separated by ';' and one value per field; moves to the first matching row.
    bool Locate(std::string_view fieldNames, const std::vector<Variant>& values, LocateOptions options = {});
    bool Locate(std::string_view fieldName, const Variant& value, LocateOptions options = {}) {
        return Locate(fieldName, std::vector<Variant>{value}, options);
    }

    Bookmark GetBookmark() const;
    bool BookmarkValid(const Bookmark& bookmark) const;
    void GotoBookmark(const Bookmark& bookmark);

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    Field& Fields(int index);
    // Raises db::Error naming the field when the query has none of that name.
    Field& FieldByName(std::string_view name);
    Field* FindField(std::string_view name);
    std::vector<std::string> FieldNames() const;

    // A value of any shown row (0-based, in browse order) without making it current, as grids read
    // them; the row being edited shows its edited values. CellText is the field's AsString text.
    const Variant& CellValue(int row, int fieldIndex) const;
    std::string CellText(int row, int fieldIndex) const;

    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Editing is possible: with an update object, or cached updates.
    bool CanModify() const;

    bool CachedUpdates = false;
    UpdateSql* UpdateObject = nullptr;
    void ApplyUpdates();
    void CommitUpdates();
    void CancelUpdates();
    // Posted changes wait in the cache (a row being inserted counts once it is posted).
    bool UpdatesPending() const;
    // Undoes the cached change of one row: a deleted row comes back where it stood, a changed one
    // takes its values as read again, an inserted one goes. The row becomes current when it stays.
    void RevertRecord(const Bookmark& bookmark);
    UpdateStatus GetUpdateStatus() const;

    // While disabled the data sources are told nothing; enabling again tells them the data changed.
    void DisableControls() { ++controlsDisabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return controlsDisabled_ > 0; }

    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    Event BeforePost, AfterPost, BeforeCancel, AfterCancel;
    Event BeforeDelete, AfterDelete, AfterScroll, OnNewRecord;

private:
    friend class Field;
    friend class DataSource;
    friend class Database;

    struct Row {
        std::vector<Variant> values;   // as it stands in the cache
        std::vector<Variant> original; // as read from the database
        std::vector<bool> blobModified;
        UpdateStatus status = UpdateStatus::Unmodified;
        std::uint64_t id = 0;
        bool pending = false; // being inserted, not posted yet
    };

    void sqlChanged();
    const CompiledSql& compiled();
    Database& requireDatabase();
    void fire(const Event& event) {
        if (event) event(*this);
    }
    void notify(DataEvent event, const Field* field = nullptr);
    void requireActive(const char* what) const;
    void requireBrowse(const char* what);
    void checkNotEditing(const char* what);
    void rebuildVisible();
    void setCurrent(int visibleIndex);
    void scrolled();
    Row* currentRow();
    const Row* currentRow() const;
    const Variant& currentValue(int index) const;
    const Variant& oldValue(int index) const;
    bool blobModified(int index) const;
    void setValue(int index, Variant value);
    void startInsert(bool append);
    void applyRow(const Row& row, UpdateKind kind);
    void checkParamsBound();
    void buildFields(PGresult* result);
    void loadRows(PGresult* result);
    void openStream(Database& db);
    bool fetchBatch();
    int moveForward(int distance);
    void requireScrollable(const char* what) const;
    [[noreturn]] void streamFailed(const Error& e);
    void requireEditing(const char* what) const;
    void closeSilently();
    void addSource(DataSource* source);
    void removeSource(DataSource* source);

    Database* database_ = nullptr;
    std::string databaseName_;
    Params params_;
    std::unique_ptr<CompiledSql> compiled_;
    bool prepared_ = false;

    DataSetState state_ = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<Row> rows_;    // every row, deleted ones too (until the cache is committed)
    std::vector<int> visible_; // indexes into rows_ of the rows shown, in order
    int current_ = -1;         // index into visible_
    bool eof_ = true, bof_ = true;
    Row editBuffer_;
    bool editModified_ = false;
    std::vector<std::unique_ptr<Field>> spareFields_; // kept from the last opening for the next one
    // The fields found by a name as the caller wrote it, for this opening's fields: a reader of many
    // rows asks for the same few names at every row.
    struct HashNome {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Field*, HashNome, std::equal_to<>> achados_;
    std::uint64_t nextRowId_ = 1;
    std::int64_t rowsAffected_ = 0;
    int controlsDisabled_ = 0;
    std::vector<DataSource*> sources_;

    // Forward-only reads: the cursor's name (made at the first such open), whether this opening
    // reads through it, whether it is exhausted, and how many rows went by in earlier batches.
    std::string cursor_;
    bool streaming_ = false;
    bool streamEnd_ = false;
    int rowsBefore_ = 0;
};

// The query's controls disabled for the guard's life, enabled again however the scope is left.
class DisabledControls {
public:
    explicit DisabledControls(Query& q) : q_(q) { q_.DisableControls(); }
    ~DisabledControls() { q_.EnableControls(); }
    DisabledControls(const DisabledControls&) = delete;
    DisabledControls& operator=(const DisabledControls&) = delete;

private:
    Query& q_;
};

} // namespace db
