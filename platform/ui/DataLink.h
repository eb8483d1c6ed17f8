#pragma once
// The link of a data-aware control to one field of a data source, as the platform's field data
// link: it tells the control to show the field again when the row, the data set or the field
// changes, puts the data set into edit state when the user starts typing (when the source allows
// it), and writes the control's pending text into the field on leaving or before a post.
//
// The link never reaches for its source after its form began to go away (Orphan), and a link that
// dies leaves only a silent listener behind, since the source may already be gone by then. A source
// destroyed before the control is dropped, and the control then shows nothing. Grids and lookup
// lists hold their sources the same way, through a SourceSubscription.
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

// A listener on a data source for as long as its owner wants it: Subscribe (or Reset) leaves the
// source it had, telling it; Orphan and the destructor forget the source without reaching for it
// (its form is going, and the source may be gone already), leaving a silent listener behind; a
// source destroyed first is dropped and the owner told through onFreed.
class SourceSubscription {
public:
    using Listener = db::DataSource::Listener;

    SourceSubscription() = default;
    ~SourceSubscription() { Orphan(); }
    SourceSubscription(const SourceSubscription&) = delete;
    SourceSubscription& operator=(const SourceSubscription&) = delete;

    // walksRows: the owner reads every row (a grid); a forward-only query refuses it (db::Error).
    void Subscribe(db::DataSource* source, Listener onEvent, std::function<void()> onFreed, bool walksRows = false);
    void Reset() { Subscribe(nullptr, {}, {}); }
    void Orphan();
    db::DataSource* Source() const { return source_; }

private:
    db::DataSource* source_ = nullptr;
    int handle_ = 0;
    int freeHandle_ = 0;
    std::shared_ptr<SourceSubscription*> token_;
    Listener onEvent_;
    std::function<void()> onFreed_;
};

class FieldDataLink {
public:
    struct Hooks {
        std::function<void()> load;         // show the field's value
        std::function<void()> commit;       // write the control's value into the field
        std::function<void()> stateChanged; // the data set's state or activity changed
    };

    explicit FieldDataLink(Hooks hooks);
    ~FieldDataLink();
    FieldDataLink(const FieldDataLink&) = delete;
    FieldDataLink& operator=(const FieldDataLink&) = delete;

    db::DataSource* DataSource() const { return subscription_.Source(); }
    void SetDataSource(db::DataSource* source);
    const std::string& FieldName() const { return field_; }
    void SetFieldName(std::string_view field);

    db::Query* DataSet() const;
    // The field on the open data set, or null.
    db::Field* Field() const;
    bool Active() const;
    bool Editing() const;
    // The control may change the field: an open data set that can be modified, a field, not read-only.
    bool CanModify() const;
    bool ReadOnly = false;

    // The user is about to change the value: puts a browsing data set into edit state (when the
    // source's AutoEdit allows); false when the value cannot be changed. Errors reach the caller.
    bool Edit();
    void Modified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    void Reset();
    // Writes a pending change into the field; errors reach the caller with the change still pending.
    void UpdateRecord();

    // Forgets the source without telling it.
    void Orphan();

private:
    void onEvent(db::DataEvent event, const db::Field* field);
    void sourceFreed();

    Hooks hooks_;
    SourceSubscription subscription_;
    std::string field_;
    bool modified_ = false;
    bool updating_ = false;
};

} // namespace ui
