# The save code and what it calls, for programs that hold nothing else (the kill-test helper
# and the libFuzzer target): no window, sound or script libraries to load. Set kx_root first.
# They load no achievement script, so the achievement table stays empty of sprites.
set(kx_save_code_sources
  ${kx_root}/game/src/player/save_file.cpp
  ${kx_root}/game/src/player/achievement.cpp
  ${kx_root}/game/src/player/achievements.cpp
  ${kx_root}/game/src/player/profile_record.cpp
  ${kx_root}/game/src/player/game_properties.cpp
  ${kx_root}/engine/src/core/user_data_folder.cpp
  ${kx_root}/engine/src/core/string_utils.cpp
  ${kx_root}/engine/src/core/log_system.cpp
  ${kx_root}/platform/src/atomic_file.cpp
  ${kx_root}/platform/src/paths.cpp
  ${kx_root}/tests/saves/fatal_report_stub.cpp
  ${kx_root}/tests/saves/sprite_manager_stub.cpp)
set(kx_save_code_includes ${kx_root}/game/src ${kx_root}/engine/src ${kx_root}/platform/include)
