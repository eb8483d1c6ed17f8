#include "platform/ui/DataLink.h"

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

FieldDataLink::FieldDataLink(Hooks hooks) : hooks_(std::move(hooks)) {}

FieldDataLink::~FieldDataLink() {
    Orphan();
}

void FieldDataLink::SetDataSource(db::DataSource* source) {
    if (source == source_) return;
    detach();
    source_ = source;
    attach();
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

void FieldDataLink::attach() {
    if (!source_) return;
    token_ = std::make_shared<FieldDataLink*>(this);
    std::weak_ptr<FieldDataLink*> weak = token_;
    handle_ = source_->AddListener([weak](db::DataEvent event, const db::Field* field) {
        if (auto t = weak.lock(); t && *t) (*t)->onEvent(event, field);
    });
    freeHandle_ = source_->AddFreeListener([weak](db::DataSource&) {
        if (auto t = weak.lock(); t && *t) (*t)->sourceFreed();
    });
}

void FieldDataLink::detach() {
    if (source_ && handle_) source_->RemoveListener(handle_);
    if (source_ && freeHandle_) source_->RemoveFreeListener(freeHandle_);
    if (token_) *token_ = nullptr;
    token_.reset();
    handle_ = 0;
    freeHandle_ = 0;
}

void FieldDataLink::Orphan() {
    if (token_) *token_ = nullptr;
    token_.reset();
    handle_ = 0;
    freeHandle_ = 0;
    source_ = nullptr;
}

void FieldDataLink::sourceFreed() {
    Orphan();
    updating_ = false;
    modified_ = false;
    if (hooks_.load) hooks_.load();
    if (hooks_.stateChanged) hooks_.stateChanged();
}

db::Query* FieldDataLink::DataSet() const {
    return source_ ? source_->DataSet() : nullptr;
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
    return !ReadOnly && source_ && source_->Enabled && q && q->Active() && q->CanModify() && Field();
}

bool FieldDataLink::Edit() {
    if (!CanModify()) return false;
    db::Query* q = DataSet();
    if (q->State() == db::DataSetState::Browse) {
        if (!source_->AutoEdit) return false;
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
        if (!field || sameName(field->FieldName(), field_)) {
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
