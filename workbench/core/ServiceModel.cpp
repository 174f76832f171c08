/*
 * Empties a service model's contents while its names and tree items stay.
 */
#include "ServiceModel.h"

void ServiceModel::ClearContents()
{
  description.Empty();
  header.Empty();
  functions.clear();
  variables.clear();
  datasets.clear();
  queryDatasets.clear();
  shown = 0;
  modified = 0;
}
