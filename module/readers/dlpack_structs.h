// The DLPack exchange structures (versions 0.x and 1.x), declared here rather
// than taken from a dependency: they are a small, stable C ABI that producers
// such as numpy, torch and jax hand over inside a PyCapsule.
#pragma once

#include <cstdint>

namespace quenlith_module::dlpack {

struct Version {
    std::uint32_t major;
    std::uint32_t minor;
};

inline constexpr std::int32_t kCpu = 1;  // DLDeviceType kDLCPU

struct Device {
    std::int32_t device_type;  // a C enum, int-sized
    std::int32_t device_id;
};

// DLDataTypeCode values.
inline constexpr std::uint8_t kInt = 0, kUInt = 1, kFloat = 2, kBfloat = 4, kComplex = 5, kBool = 6;

struct DataType {
    std::uint8_t code;
    std::uint8_t bits;
    std::uint16_t lanes;
};

struct Tensor {
    void* data;
    Device device;
    std::int32_t ndim;
    DataType dtype;
    std::int64_t* shape;
    std::int64_t* strides;  // in elements; null for a compact row-major tensor
    std::uint64_t byte_offset;
};

// The capsule named "dltensor" holds one of these.
struct ManagedTensor {
    Tensor dl_tensor;
    void* manager_ctx;
    void (*deleter)(ManagedTensor* self);
};

// The capsule named "dltensor_versioned" (DLPack 1.0 on) holds one of these.
struct ManagedTensorVersioned {
    Version version;
    void* manager_ctx;
    void (*deleter)(ManagedTensorVersioned* self);
    std::uint64_t flags;
    Tensor dl_tensor;
};

// The device type's name, as DLPack's own headers spell it.
inline const char* device_name(std::int32_t type) {
    switch (type) {
        case 1: return "cpu";
        case 2: return "cuda";
        case 3: return "cuda_host";
        case 4: return "opencl";
        case 7: return "vulkan";
        case 8: return "metal";
        case 9: return "vpi";
        case 10: return "rocm";
        case 11: return "rocm_host";
        case 12: return "ext_dev";
        case 13: return "cuda_managed";
        case 14: return "oneapi";
        case 15: return "webgpu";
        case 16: return "hexagon";
        case 17: return "maia";
        default: return "unknown";
    }
}

}  // namespace quenlith_module::dlpack
