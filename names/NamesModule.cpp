#include "names/NamesModule.h"

#include "platform/module/RuntimeModule.h"

std::unique_ptr<DiscNames> NamesModule::Make(std::string& error) {
  using MakeFn = DiscNames* (*)();
  const auto make = RuntimeModule::Function<MakeFn>(kFile, "velmora_names_make", error);
  if (!make) return nullptr;
  return std::unique_ptr<DiscNames>(make());
}
