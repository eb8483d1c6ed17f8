#include "platform/ui/DataLink.h"
#include "platform/text/Strings.h"

#include <algorithm>
#include <cctype>

namespace ui {

// ---- SourceSubscription ----

void SourceSubscription::Subscribe(db::DataSource* source, Listener onEvent, std::function<void()> onFreed,
                                   bool walksRows) {
    if (source_ && handle_) source_->RemoveListener(handle_);
    if (source_ && freeHandle_) source_->RemoveFreeListener(freeHandle_);
    Orphan();
    if (!source) return;
    auto token = std::make_shared<SourceSubscription*>(this);
    std::weak_ptr<SourceSubscription*> weak = token;
    // A listener may change what its owner listens to: it runs from a copy.
    handle_ = source->AddListener(
        [weak](db::DataEvent event, const db::Field* field) {
            auto t = weak.lock();
            if (!t || !*t || !(*t)->onEvent_) return;
            Listener listener = (*t)->onEvent_;
            listener(event, field);
        },
        walksRows);
    freeHandle_ = source->AddFreeListener([weak](db::DataSource&) {
        auto t = weak.lock();
        if (!t || !*t) return;
        SourceSubscription* self = *t;
        std::function<void()> freed = self->onFreed_;
        self->Orphan();
        if (freed) freed();
    });
    source_ = source;
    token_ = std::move(token);
    onEvent_ = std::move(onEvent);
    onFreed_ = std::move(onFreed);
}

void SourceSubscription::Orphan() {
    if (token_) *token_ = nullptr;
    token_.reset();
    source_ = nullptr;
    handle_ = 0;
    freeHandle_ = 0;
}

// ---- FieldDataLink ----

FieldDataLink::FieldDataLink(Hooks hooks) : hooks_(std::move(hooks)) {}

FieldDataLink::~FieldDataLink() = default;

void FieldDataLink::SetDataSource(db::DataSource* source) {
    if (source == DataSource()) return;
    subscription_.Subscribe(
        source, [this](db::DataEvent event, const db::Field* field) { onEvent(event, field); },
        [this] { sourceFreed(); });
    modified_ = false;
    if (hooks_.load) hooks_.load();
    if (hooks_.stateChanged) hooks_.stateChanged();
}

void FieldDataLink::SetFieldName(std::string_view field) {
    field_ = std::string(field);
    modified_ = false;
    if (hooks_.load) hooks_.load();
    if (hooks_.stateChanged) hooks_.stateChanged();
}

void FieldDataLink::Orphan() {
    subscription_.Orphan();
}

void FieldDataLink::sourceFreed() {
    updating_ = false;
    modified_ = false;
    if (hooks_.load) hooks_.load();
    if (hooks_.stateChanged) hooks_.stateChanged();
}

db::Query* FieldDataLink::DataSet() const {
    return DataSource() ? DataSource()->DataSet() : nullptr;
}

db::Field* FieldDataLink::Field() const {
    db::Query* q = DataSet();
    if (!q || !q->Active() || field_.empty()) return nullptr;
    return q->FindField(field_);
}

bool FieldDataLink::Active() const {
    db::Query* q = DataSet();
    return q && q->Active();
}

bool FieldDataLink::Editing() const {
    db::Query* q = DataSet();
    return q && (q->State() == db::DataSetState::Edit || q->State() == db::DataSetState::Insert);
}

bool FieldDataLink::CanModify() const {
    db::Query* q = DataSet();
    return !ReadOnly && DataSource() && DataSource()->Enabled && q && q->Active() && q->CanModify() && Field();
}

bool FieldDataLink::Edit() {
    if (!CanModify()) return false;
    db::Query* q = DataSet();
    if (q->State() == db::DataSetState::Browse) {
        if (!DataSource()->AutoEdit) return false;
        q->Edit();
    }
    return Editing();
}

void FieldDataLink::Reset() {
    modified_ = false;
    if (hooks_.load) hooks_.load();
}

void FieldDataLink::UpdateRecord() {
    if (!modified_ || !hooks_.commit) return;
    updating_ = true;
    try {
        hooks_.commit();
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
    modified_ = false;
}

void FieldDataLink::onEvent(db::DataEvent event, const db::Field* field) {
    switch (event) {
    case db::DataEvent::ActiveChanged:
    case db::DataEvent::DataSetChanged:
    case db::DataEvent::DataSetScrolled:
        if (updating_) return;
        modified_ = false;
        if (hooks_.load) hooks_.load();
        if (event == db::DataEvent::ActiveChanged && hooks_.stateChanged) hooks_.stateChanged();
        break;
    case db::DataEvent::RecordChanged:
        if (updating_) return;
        if (!field || text::SameText(field->FieldName(), field_)) {
            modified_ = false;
            if (hooks_.load) hooks_.load();
        }
        break;
    case db::DataEvent::StateChanged:
        if (hooks_.stateChanged) hooks_.stateChanged();
        break;
    case db::DataEvent::UpdateData:
        UpdateRecord();
        break;
    }
}

} // namespace ui
