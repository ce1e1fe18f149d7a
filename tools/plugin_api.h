// The entry points the replay host calls, from the host's declarations in
// tools/host_api.h. The replay host uses nothing else of the plug-in.

#ifndef VELKARO_TOOLS_PLUGIN_API_H_
#define VELKARO_TOOLS_PLUGIN_API_H_

#include "tools/host_api.h"

namespace velkaro::replay {

using host_api::HostDate;
using host_api::kDateNull;
using host_api::kDateValid;
using host_api::Text;

using AddDataFn = host_api::AddFn*;
using ResetStatsFn = host_api::ResetFn*;
using CheckCallFn = host_api::CheckCallFn*;
using IsValidExchgFn = host_api::ExchangeFn*;
using GetResultFn = host_api::ResultFn*;

using host_api::kExchangeBufferSize;
using host_api::kNoticeBufferSize;

// The five entry points a contest replay goes through.
struct PluginApi {
  ResetStatsFn reset_stats = nullptr;
  CheckCallFn check_call = nullptr;
  IsValidExchgFn is_valid_exchange = nullptr;
  AddDataFn add_data = nullptr;
  GetResultFn get_result = nullptr;
};

using host_api::kCheckDupe;
using host_api::kCheckSpecial;

}  // namespace velkaro::replay

#endif  // VELKARO_TOOLS_PLUGIN_API_H_
