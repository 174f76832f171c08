// The services of the open service group without windows: the group's
// service list fetched from its server (or local folder), the models made
// from its rows, the searches of the service list bar and its status line.
#pragma once
#include <memory>
#include <vector>

#include "ServiceModel.h"
#include "WqbRoutes.h"

class WqbServiceList {
 public:
  // Fetches "dbm_svc_get_svclist" for the entry and replaces the services by
  // the rows of its "output" answer. 0, or -1 when the call failed (the
  // answer's variables were printed and the services are left empty).
  int Fetch(SERVER_INFO* entry, int codePage, Qz_WString* streamType);
  // The services of one answer, by the entry's route (every ".cpp" of an
  // application server's name, every ".xml" of the others', removed).
  void ReadAnswer(const SERVER_INFO& entry, const Qz_Dataset& output);

  // The first service of that name, in any case; null when none.
  ServiceModel* Find(const wchar_t* name) const;
  // The first service, in list order, whose name begins with text in any case.
  ServiceModel* FindByPrefix(const wchar_t* text) const;
  void Clear() { services_.clear(); }
  // Takes the model as the last entry; answers it.
  ServiceModel* Add(std::unique_ptr<ServiceModel> model);
  // Removes and frees the model; 0, or -1 when it is not in the list.
  int Remove(ServiceModel* model);
  size_t Count() const { return services_.size(); }
  ServiceModel* At(size_t i) const { return services_[i].get(); }

 private:
  std::vector<std::unique_ptr<ServiceModel>> services_;
};

// Deletes a service that has no window: a remote one through
// "dbm_svc_delete_svc" (0 when the server answered 0), a local one by moving
// "<svc_forder>\<name>.xml" to the recycle bin (0 when it was moved;
// otherwise message 543 and -1). On success the service leaves the list
// (the model is freed). Writes its lines to the message bar.
int DeleteService(SERVER_INFO* entry, WqbServiceList& list, ServiceModel* model, int codePage, Qz_WString* streamType);
// The local file of a service: the folder, a "\" when it lacks one, the name and ".xml".
Qz_WString LocalServicePath(const SERVER_INFO& entry, const wchar_t* name);

// The status line of an open group entry.
Qz_WString GroupStatusLine(const SERVER_INFO& entry);
