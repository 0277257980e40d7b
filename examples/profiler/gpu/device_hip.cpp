// device_hip.cpp: the smoothing example of device.cu for AMD GPUs (HIP).
// Build:  hipcc -g -O2 -o device_hip device_hip.cpp
// Run:    ./device_hip 4096 200

#include <hip/hip_runtime.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// The launch rounds up to whole blocks, so some threads can lie beyond the field. The bounds test
// drops them along with the border cells, which lack a neighbour on at least one side.
__global__ void smooth(const float *in, float *out, int n)
{
    const int x = blockIdx.x * blockDim.x + threadIdx.x, y = blockIdx.y * blockDim.y + threadIdx.y;
    if (x < 1 || y < 1 || x >= n - 1 || y >= n - 1)
        return;
    // Widened before multiplying: with n = 50000 the index reaches about 2.5 billion, too large
    // for a 32-bit int.
    const size_t i = size_t(y) * n + x;
    out[i] = 0.2f * (in[i] + in[i - 1] + in[i + 1] + in[i - n] + in[i + n]);
}

// One index serves four edges: rows 0 and n - 1, columns 0 and n - 1. Different threads may write
// the same corner, but both write zero.
__global__ void clearBorder(float *field, int n)
{
    const int i = blockIdx.x * blockDim.x + threadIdx.x;
    if (i >= n)
        return;
    field[i] = 0.0f;
    field[size_t(n - 1) * n + i] = 0.0f;
    field[size_t(i) * n] = 0.0f;
    field[size_t(i) * n + n - 1] = 0.0f;
}

namespace {

constexpr int kBlock = 16;

void check(hipError_t status, const char *what)
{
    if (status == hipSuccess)
        return;
    std::fprintf(stderr, "%s: %s\n", what, hipGetErrorString(status));
    std::exit(1);
}

int parseSize(const char *text, int fallback)
{
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// Values run from 0 to 1 in sixteenths: x = 1, y = 1 gives 20 % 17 = 3, hence 0.1875.
void fillField(std::vector<float> &field, int n)
{
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x)
            field[size_t(y) * n + x] = float((x * 7 + y * 13) % 17) / 16.0f;
    }
}

double fieldSum(const std::vector<float> &field)
{
    // Summed in double, because a float total over millions of cells would lose small addends.
    double sum = 0;
    for (float value : field)
        sum += value;
    return sum;
}

struct Buffers
{
    float *a = nullptr;
    float *b = nullptr;

    explicit Buffers(size_t bytes)
    {
        check(hipMalloc(&a, bytes) == hipSuccess ? hipMalloc(&b, bytes) : hipErrorOutOfMemory, "hipMalloc");
    }
    ~Buffers()
    {
        hipFree(a);
        hipFree(b);
    }
};
} // namespace

int main(int argc, char **argv)
{
    const int n = parseSize(argc > 1 ? argv[1] : nullptr, 4096);
    const int steps = parseSize(argc > 2 ? argv[2] : nullptr, 200);
    const size_t bytes = size_t(n) * n * sizeof(float);
    std::vector<float> field(size_t(n) * n);
    fillField(field, n);

    Buffers buffers(bytes);
    check(hipMemcpy(buffers.a, field.data(), bytes, hipMemcpyHostToDevice), "hipMemcpy");
    const dim3 block(kBlock, kBlock);
    // Rounded up so that a partial block still covers the last cells: n = 100 gives 7 blocks, or
    // 112 threads, per axis.
    const dim3 grid((n + kBlock - 1) / kBlock, (n + kBlock - 1) / kBlock);
    for (int step = 0; step < steps; ++step) {
        hipLaunchKernelGGL(smooth, grid, block, 0, 0, buffers.a, buffers.b, n);
        // smooth leaves the border of b unwritten, so it must be cleared before b becomes the next
        // input.
        hipLaunchKernelGGL(clearBorder, dim3((n + 255) / 256), dim3(256), 0, 0, buffers.b, n);
        // After the swap a holds the newest field, which is why the final copy reads a.
        std::swap(buffers.a, buffers.b);
    }
    check(hipDeviceSynchronize(), "hipDeviceSynchronize");
    check(hipMemcpy(field.data(), buffers.a, bytes, hipMemcpyDeviceToHost), "hipMemcpy");
    std::printf("device_hip: %d x %d, %d steps, sum %.3f\n", n, n, steps, fieldSum(field));
    return 0;
}
