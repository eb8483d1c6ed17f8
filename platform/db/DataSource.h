#pragma once

#include <functional>
#include <vector>

namespace db {

class Field;
class Query;

enum class DataEvent {
    ActiveChanged,   // opened or closed
    StateChanged,    // browse, edit, insert
    DataSetChanged,  // rows changed as a whole (open, refresh, delete, cancel, controls enabled again)
    DataSetScrolled, // another row became current
    RecordChanged,   // a field of the current row changed (the field is given; null for the whole row)
    UpdateData,      // about to post: controls write their pending edits into the fields now
};

// What data-aware controls and grids observe: the link between them and a query. It forwards every
// data event of its query to its listeners; OnStateChange and OnDataChange mirror the host's events.
class DataSource {
public:
    using Listener = std::function<void(DataEvent, const Field*)>;

    DataSource() = default;
    explicit DataSource(Query& dataSet) { SetDataSet(&dataSet); }
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    Query* DataSet() const { return dataSet_; }
    void SetDataSet(Query* dataSet);

    // Disabled, the source passes nothing on (controls show nothing).
    bool Enabled = true;
    // Typing into a control puts a browsing query into edit state.
    bool AutoEdit = true;

    std::function<void(DataSource&)> OnStateChange;
    std::function<void(DataSource&, const Field*)> OnDataChange;

    // Returns a handle for RemoveListener. Listeners may be added or removed while an event is passed on.
    // A listener that walks all rows (a grid) says so: a forward-only query refuses to open under it.
    int AddListener(Listener listener, bool walksRows = false);
    void RemoveListener(int handle);

    // Told once, from the destructor, that this source is going away: a control that outlives a
    // temporary source drops its pointer to it there. Returns a handle for RemoveFreeListener.
    using FreeListener = std::function<void(DataSource&)>;
    int AddFreeListener(FreeListener listener);
    void RemoveFreeListener(int handle);

    bool walkedByGrid() const;

private:
    friend class Query;
    void notify(DataEvent event, const Field* field);
    void detach() { dataSet_ = nullptr; }
    Query* dataSet_ = nullptr;
    struct Entry {
        int handle;
        Listener listener;
        bool walksRows = false;
    };
    std::vector<Entry> listeners_;
    struct FreeEntry {
        int handle;
        FreeListener listener;
    };
    std::vector<FreeEntry> freeListeners_;
    int nextHandle_ = 1;
};

} // namespace db
