// The wire decoder: operations, streamed pieces, commits, materials and frame headers with their
// JSON payloads, as the renderer reads them from a client and Q7Plugin reads them from model files.
// Anything may be refused with WireError; nothing may crash, hang or read outside the input.
#include "q7wire/BoundedReader.h"
#include "q7wire/Frames.h"
#include "q7wire/MemorySource.h"
#include "q7wire/OpDecoder.h"
#include "q7wire/WireError.h"

#include <cstddef>
#include <cstdint>

using namespace q7wire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses what the rest is read as.
    const uint8_t what = data[0] % 5;
    ++data;
    --size;
    MemorySource source(data, size);
    BoundedReader in(source, size);
    try {
        switch (what) {
        case 0:
            (void)decodeOps(in);
            break;
        case 1: {
            // As the renderer reads one frame: its small meshes share blocks.
            SmallMeshBlocks shared(size);
            while (in.remaining() > 0)
                (void)decodeStreamOp(in, &shared);
            break;
        }
        case 2:
            (void)decodeCommit(in);
            break;
        case 3:
            (void)decodeMaterial(in);
            break;
        case 4: {
            const FrameHeader header = readFrameHeader(source);
            (void)readJsonPayload(source, header, kMaxGreetingPayload);
            break;
        }
        }
    } catch (const WireError&) {
    }
    return 0;
}
