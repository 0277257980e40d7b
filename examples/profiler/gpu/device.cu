// device.cu: a small CUDA program for trying out the profiler's GPU views.
//
// It smooths a large two-dimensional field many times with a five-point
// stencil on the device, copying the field to the device once and back at
// the end, and checks the result on the host. The stencil kernel reads its
// neighbours straight from global memory, so most of its warps wait for
// memory: the kernel view and the stall reasons show where.
//
// Build:  nvcc -g -lineinfo -O2 -o device device.cu
// Run:    ./device 4096 200

#include <cstdio>
#include <cstdlib>
#include <vector>

#define CHECK(call)                                                              \
    do {                                                                         \
        cudaError_t status_ = (call);                                            \
        if (status_ != cudaSuccess) {                                            \
            std::fprintf(stderr, "%s: %s\n", #call, cudaGetErrorString(status_)); \
            std::exit(1);                                                        \
        }                                                                        \
    } while (0)

namespace {

constexpr int kBlock = 16;

int parseSize(const char *text, int fallback)
{
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

void fillField(std::vector<float> &field, int n)
{
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x)
            field[size_t(y) * n + x] = float((x * 7 + y * 13) % 17) / 16.0f;
    }
}

double fieldSum(const std::vector<float> &field)
{
    double sum = 0;
    for (float value : field)
        sum += value;
    return sum;
}

} // namespace

// Sets the border of the field to zero, every step.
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

// One smoothing step: each inner point becomes the mean of it and its four neighbours.
__global__ void smooth(const float *in, float *out, int n)
{
    const int x = blockIdx.x * blockDim.x + threadIdx.x;
    const int y = blockIdx.y * blockDim.y + threadIdx.y;
    if (x < 1 || y < 1 || x >= n - 1 || y >= n - 1)
        return;
    const size_t i = size_t(y) * n + x;
    out[i] = 0.2f * (in[i] + in[i - 1] + in[i + 1] + in[i - n] + in[i + n]);
}

int main(int argc, char **argv)
{
    const int n = parseSize(argc > 1 ? argv[1] : nullptr, 4096);
    const int steps = parseSize(argc > 2 ? argv[2] : nullptr, 200);
    const size_t bytes = size_t(n) * n * sizeof(float);

    std::vector<float> field(size_t(n) * n);
    fillField(field, n);

    float *a = nullptr;
    float *b = nullptr;
    CHECK(cudaMalloc(&a, bytes));
    CHECK(cudaMalloc(&b, bytes));
    CHECK(cudaMemcpy(a, field.data(), bytes, cudaMemcpyHostToDevice));

    const dim3 block(kBlock, kBlock);
    const dim3 grid((n + kBlock - 1) / kBlock, (n + kBlock - 1) / kBlock);
    for (int step = 0; step < steps; ++step) {
        smooth<<<grid, block>>>(a, b, n);
        clearBorder<<<(n + 255) / 256, 256>>>(b, n);
        std::swap(a, b);
    }
    CHECK(cudaDeviceSynchronize());
    CHECK(cudaMemcpy(field.data(), a, bytes, cudaMemcpyDeviceToHost));
    std::printf("device: %d x %d, %d steps, sum %.3f\n", n, n, steps, fieldSum(field));

    CHECK(cudaFree(a));
    CHECK(cudaFree(b));
    return 0;
}
