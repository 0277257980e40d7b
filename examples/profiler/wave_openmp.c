/*
 * wave_openmp.c: a one-dimensional wave equation solved with MPI and OpenMP,
 * an example program for trying out the profiler.
 *
 * The string of points is split evenly over the MPI processes; each process
 * updates its part with a team of OpenMP threads, then swaps its edge points
 * with its neighbours. Every few steps the processes add up the energy of
 * the string, and at the end rank 0 prints a few points for validation.
 *
 * Build:  mpicc -g -O2 -fopenmp -o wave_openmp wave_openmp.c -lm
 * Run:    OMP_NUM_THREADS=4 mpirun -n 4 ./wave_openmp 1000000 30
 */

#include <math.h>
#include <mpi.h>
#include <omp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define PI 3.14159265358979323846
#define ENERGY_INTERVAL 50
#define VALIDATION_POINTS 6

struct wave
{
    int rank;
    int size;
    long total_points;
    long first;      /* index of this process's first point in the string */
    long count;      /* points owned by this process */
    double dt;
    double dx;
    double c;        /* wave speed */
    double *previous;
    double *current;
    double *next;
};

static void fail(const char *what)
{
    fprintf(stderr, "wave: %s\n", what);
    MPI_Abort(MPI_COMM_WORLD, 1);
}

static double *allocate_points(long count)
{
    /* Two ghost points, one at each end, hold the neighbours' edges. */
    double *points = calloc((size_t)(count + 2), sizeof(double));
    if (!points)
        fail("out of memory");
    return points;
}

static void split_points(struct wave *w)
{
    long share = w->total_points / w->size;
    long rest = w->total_points % w->size;

    w->count = share + (w->rank < rest ? 1 : 0);
    w->first = w->rank * share + (w->rank < rest ? w->rank : rest);
}

static double initial_shape(double x)
{
    /* One full period of a sine, plucked gently. */
    return sin(2.0 * PI * x);
}

static void initialise(struct wave *w)
{
    long i;

    split_points(w);
    w->dx = 1.0 / (double)(w->total_points - 1);
    w->c = 1.0;
    w->dt = 0.5 * w->dx / w->c;
    w->previous = allocate_points(w->count);
    w->current = allocate_points(w->count);
    w->next = allocate_points(w->count);

#pragma omp parallel for
    for (i = 1; i <= w->count; i++) {
        double x = (double)(w->first + i - 1) * w->dx;
        w->current[i] = initial_shape(x);
        w->previous[i] = w->current[i];
    }
}

static void release(struct wave *w)
{
    free(w->previous);
    free(w->current);
    free(w->next);
}

/* Sends this process's edge points to its neighbours and receives theirs
 * into the ghost points. The string's two ends are fixed at zero. */
static void exchange_edges(struct wave *w)
{
    int left = w->rank > 0 ? w->rank - 1 : MPI_PROC_NULL;
    int right = w->rank < w->size - 1 ? w->rank + 1 : MPI_PROC_NULL;
    MPI_Request requests[4];

    MPI_Irecv(&w->current[0], 1, MPI_DOUBLE, left, 0, MPI_COMM_WORLD, &requests[0]);
    MPI_Irecv(&w->current[w->count + 1], 1, MPI_DOUBLE, right, 1, MPI_COMM_WORLD, &requests[1]);
    MPI_Isend(&w->current[1], 1, MPI_DOUBLE, left, 1, MPI_COMM_WORLD, &requests[2]);
    MPI_Isend(&w->current[w->count], 1, MPI_DOUBLE, right, 0, MPI_COMM_WORLD, &requests[3]);
    MPI_Waitall(4, requests, MPI_STATUSES_IGNORE);

    if (left == MPI_PROC_NULL)
        w->current[0] = 0.0;
    if (right == MPI_PROC_NULL)
        w->current[w->count + 1] = 0.0;
}

static double energy(const struct wave *w)
{
    double local = 0.0;
    double total = 0.0;
    long i;

#pragma omp parallel for reduction(+ : local)
    for (i = 1; i <= w->count; i++) {
        double velocity = (w->current[i] - w->previous[i]) / w->dt;
        double strain = (w->current[i + 1] - w->current[i]) / w->dx;
        local += 0.5 * (velocity * velocity + w->c * w->c * strain * strain) * w->dx;
    }

    MPI_Allreduce(&local, &total, 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
    return total;
}

static void rotate(struct wave *w)
{
    double *old = w->previous;

    w->previous = w->current;
    w->current = w->next;
    w->next = old;
}

static void print_validation(const struct wave *w)
{
    long step = (w->total_points - 1) / (VALIDATION_POINTS - 1);
    int p;

    if (w->rank == 0)
        printf("Points for validation:\n");
    for (p = 0; p < VALIDATION_POINTS; p++) {
        long index = p * step;
        double value = 0.0;
        double found = 0.0;

        if (p == VALIDATION_POINTS - 1)
            index = w->total_points - 1;
        if (index >= w->first && index < w->first + w->count)
            value = w->current[index - w->first + 1];
        MPI_Reduce(&value, &found, 1, MPI_DOUBLE, MPI_SUM, 0, MPI_COMM_WORLD);
        if (w->rank == 0)
            printf("%ld:%.2f ", index, found);
    }
    if (w->rank == 0)
        printf("\n");
}

static void report_speed(const struct wave *w, long steps, double seconds)
{
    double points = (double)w->total_points * (double)steps / seconds;

    if (w->rank != 0)
        return;
    printf("points / second: %.1fM (%.1fM per process)\n", points / 1e6, points / 1e6 / w->size);
}

static long parse_count(const char *text, long fallback)
{
    char *end = NULL;
    long value;

    if (!text)
        return fallback;
    value = strtol(text, &end, 10);
    return end && *end == '\0' && value > 0 ? value : fallback;
}

/*
 * The time loop. Each step computes the next position of every point from
 * the two before it (the leapfrog form of the wave equation): the update is
 * shared out over the OpenMP threads, then the edges are swapped.
 *
 * The update reads three neighbouring points of the current step and one
 * of the step before, and writes one point of the next step: a simple
 * stencil, limited by memory bandwidth rather than arithmetic once the
 * string is larger than the caches.
 */
static long run(struct wave *w, double seconds)
{
    double start = MPI_Wtime();
    double courant = w->c * w->dt / w->dx;
    double factor = courant * courant;
    long steps = 0;
    int done = 0;

    while (!done) {
        long i;

        exchange_edges(w);

#pragma omp parallel for schedule(static)
        for (i = 1; i <= w->count; i++) {
            double left = w->current[i - 1];
            double right = w->current[i + 1];
            double here = w->current[i];

            w->next[i] = 2.0 * here - w->previous[i] + factor * (left - 2.0 * here + right);
        }

        rotate(w);
        steps++;
        if (steps % ENERGY_INTERVAL == 0) {
            double e = energy(w);
            if (w->rank == 0 && steps % (ENERGY_INTERVAL * 100) == 0)
                printf("step %ld: energy %.6f\n", steps, e);
        }
        /* Everyone stops together, when rank 0 says the time is up. */
        done = MPI_Wtime() - start >= seconds;
        MPI_Bcast(&done, 1, MPI_INT, 0, MPI_COMM_WORLD);
    }
    return steps;
}

int main(int argc, char **argv)
{
    struct wave w;
    double seconds;
    double start;
    long steps;

    memset(&w, 0, sizeof w);
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &w.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &w.size);
    w.total_points = parse_count(argc > 1 ? argv[1] : NULL, 1000000);
    seconds = (double)parse_count(argc > 2 ? argv[2] : NULL, 30);

    if (w.rank == 0) {
        printf("Wave solution running with %d processes\n\n", w.size);
        printf("0: points = %ld, running for %.0f seconds\n", w.total_points, seconds);
    }
    initialise(&w);
    start = MPI_Wtime();
    steps = run(&w, seconds);
    report_speed(&w, steps, MPI_Wtime() - start);
    print_validation(&w);
    release(&w);
    if (w.rank == 0)
        printf("wave finished\n");
    MPI_Finalize();
    return 0;
}
