#!/usr/bin/env bash
# The achievements with a player's profile, in the real game under Xvfb:
#   achievements_e2e.sh GAME CLOSER HELPER SCRIPT
# Seeds profile 0 with a value for the achievement of a known id and one for an id no
# achievement has, starts the game from a tree that holds only the game and media/data.kxp,
# closes it, and checks the saved profile against the achievements SCRIPT defines.
set -euo pipefail
game=$1 closer=$2 helper=$3 script=$4
known_id=13 known_value=1234 unknown_id=999999 # 13: STAMINA

source "$(dirname "$0")/../support/game_session.sh"
start_xvfb 1024 768

mkdir -p "$work/game/media"
cp "$game" "$work/game/"
cp "$(dirname "$game")/media/data.kxp" "$work/game/media/"
"$helper" seed "$known_id" "$known_value" "$unknown_id" || fail "could not seed the profile"

cd "$work/game"
export KX_FATAL_ANSWER=cancel # a fatal report ends the game at once instead of waiting on its box
start_game ./"$(basename "$game")"
close_game "$closer"

"$helper" check "$script" "$known_id" "$known_value" "$unknown_id" || fail "the saved profile is not as expected"
echo "PASS"
