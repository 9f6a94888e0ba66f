#!/usr/bin/env bash
# Renders one frame of each scene into docs/scenes/sceneN.png with talus-frame.
# Usage: tools/talus-frame/docs-frames.sh [build/linux]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tool="$root/${1:-build/linux}/bin/talus-frame"
mkdir -p "$root/docs/scenes"
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
# Frame counts: 60 shows scene 2 after its arrival (title from frame 49) and
# scene 3 with its cluster (from frame 51); 90 lets the meshes of 7 and 8 turn
# into a three-quarter view.
frames=(0 60 60 60 60 60 60 90 90 60 60 60)
for scene in 1 2 3 4 5 6 7 8 9 10 11; do
  "$tool" --scene "$scene" --frames "${frames[$scene]}" --out "$root/docs/scenes/scene$scene.png"
done
