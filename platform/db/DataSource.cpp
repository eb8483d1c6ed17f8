#include "platform/db/DataSource.h"

#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace db {

DataSource::~DataSource() {
    // One at a time off the list, so a listener that removes others (or itself) is safe.
    while (!freeListeners_.empty()) {
        FreeListener listener = std::move(freeListeners_.front().listener);
        freeListeners_.erase(freeListeners_.begin());
        // Nothing may escape a destructor; a control that fails to redraw here is not worth a crash.
        try {
            if (listener) listener(*this);
        } catch (...) {
        }
    }
    if (dataSet_) dataSet_->removeSource(this);
}

void DataSource::SetDataSet(Query* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet && dataSet->UniDirectional && dataSet->Active() && walkedByGrid())
        throw Error("A forward-only query cannot be shown in a grid" +
                    (dataSet->Name.empty() ? "" : " (" + dataSet->Name + ")"));
    if (dataSet_) dataSet_->removeSource(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->addSource(this);
    notify(DataEvent::ActiveChanged, nullptr);
}

int DataSource::AddListener(Listener listener, bool walksRows) {
    if (walksRows && dataSet_ && dataSet_->UniDirectional && dataSet_->Active())
        throw Error("A forward-only query cannot be shown in a grid" +
                    (dataSet_->Name.empty() ? "" : " (" + dataSet_->Name + ")"));
    const int handle = nextHandle_++;
    listeners_.push_back({handle, std::move(listener), walksRows});
    return handle;
}

bool DataSource::walkedByGrid() const {
    return std::any_of(listeners_.begin(), listeners_.end(), [](const Entry& e) { return e.walksRows; });
}

void DataSource::RemoveListener(int handle) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.handle == handle; }),
        listeners_.end());
}

int DataSource::AddFreeListener(FreeListener listener) {
    const int handle = nextHandle_++;
    freeListeners_.push_back({handle, std::move(listener)});
    return handle;
}

void DataSource::RemoveFreeListener(int handle) {
    freeListeners_.erase(std::remove_if(freeListeners_.begin(), freeListeners_.end(),
                                        [&](const FreeEntry& e) { return e.handle == handle; }),
                         freeListeners_.end());
}

void DataSource::notify(DataEvent event, const Field* field) {
    if (!Enabled) return;
    // A listener may add or remove listeners (or this source's query) while it is told.
    std::vector<int> handles;
    for (const auto& e : listeners_)
        handles.push_back(e.handle);
    for (int h : handles) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.handle == h; });
        if (it == listeners_.end()) continue;
        Listener copy = it->listener;
        copy(event, field);
    }
    if ((event == DataEvent::StateChanged || event == DataEvent::ActiveChanged) && OnStateChange) OnStateChange(*this);
    if ((event == DataEvent::DataSetChanged || event == DataEvent::DataSetScrolled ||
         event == DataEvent::RecordChanged) &&
        OnDataChange)
        OnDataChange(*this, field);
}

} // namespace db
