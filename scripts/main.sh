#!/usr/bin/env bash
# Sets up, builds and runs the product: the stand-in Rhino loads the plug-in, opens the example
# scene and runs scripts/main-job.txt against the stand-in renderer, which then shows what it
# received.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the job runs: the tests and benchmarks are built by scripts/test.sh.
bash scripts/build.sh q7_product

work=build/main-job
rm -rf "$work"
mkdir -p "$work"
cp examples/studio.json "$work/"
cp /usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb "$work/"
export Q7_LOG_DIR="${Q7_LOG_DIR:-$PWD/$work/logs}"
export RAVELIN_EVENTS_FILE="${RAVELIN_EVENTS_FILE:-$PWD/$work/analytics.jsonl}"

# The export's answers: everything, two layer levels, the package beside the scene.
package="$PWD/$work/studio.q7a"
cat > "$work/answers.jsonl" <<ANSWERS
{"kind": "CDialog", "answer": "IDOK", "text": "Export All"}
{"kind": "CDialog", "answer": "IDOK", "text": "2 layers"}
{"kind": "CDialog", "answer": "IDOK", "text": "Export"}
{"kind": "wxFileDialog", "answer": "IDOK", "text": "$package"}
{"kind": "RhinoMessageBox", "answer": "IDOK"}
ANSWERS

x=()
[ -n "${DISPLAY:-}" ] || x=(xvfb-run -a)
"${x[@]}" build/bin/rhinohost --doc "$work/studio.json" --script scripts/main-job.txt \
    --answers "$work/answers.jsonl" "$@"

echo
echo "What the renderer holds (the whole dump: $work/renderer-dump.json):"
build/bin/v7ireduz --dump > "$work/renderer-dump.json"
build/bin/v7ireduz --shutdown >/dev/null 2>&1 || true
python3 scripts/summary.py "$work/renderer-dump.json"
echo
echo "What the package holds (mesh arrays as their lengths; the whole dump: $work/package-dump.json):"
build/bin/v7ireduz --dump "$package" > "$work/package-dump.json"
build/bin/v7ireduz --dump "$package" --brief
echo
echo "Log:       $Q7_LOG_DIR/rhino.log"
echo "Analytics: $RAVELIN_EVENTS_FILE"
echo "Preview:   $work/studio.png"
echo "Package:   $work/studio.q7a"
