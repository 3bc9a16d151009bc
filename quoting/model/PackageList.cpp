/*
 * Reads the Package table into list entries for two package lists, each with one query whose
 * ordering the database does.
 */
#include "quoting/model/PackageList.h"

#include "core/Database.h"

namespace orv {

std::vector<TListEntry> readPackageList(Database& db) {
  std::vector<TListEntry> list;
  for (const Row& r : db.query("SELECT * FROM Package ORDER BY Pack_Name ASC"))
    list.push_back({r.integer("Pack_ID"), r.text("Pack_Name"), r.text("Pack_Description")});
  return list;
}

std::vector<TListEntry> packageChoices(Database& db) {
  std::vector<TListEntry> list;
  // The name and the description, joined by " : ", come back as the column Pack, which serves both
  // as the entry's text and as the sort key; the third field stays empty.
  for (const Row& r :
       db.query("SELECT Pack_ID, Pack_Name || ' : ' || Pack_Description as Pack FROM Package ORDER BY Pack ASC"))
    list.push_back({r.integer("Pack_ID"), r.text("Pack"), ""});
  return list;
}

}  // namespace orv
