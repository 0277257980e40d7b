/*
 * hello.c: a small MPI program for trying out the debugger.
 *
 * Every process except rank 0 sends a greeting to rank 0, which prints
 * them in rank order. Along the way the program fills a few arrays and
 * structures so that there is something to look at in the variable views:
 * a large static array, a dynamically allocated one, a small binary tree
 * and a table of records.
 *
 * Build:  mpicc -g -O0 -o hello hello.c
 * Run:    mpirun -n 4 ./hello
 */

#include <mpi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define BIG_SIZE 1000
#define DYNAMIC_SIZE 100
#define TABLE_COUNT 4

extern char **environ;

struct tree_node
{
    int value;
    struct tree_node *left;
    struct tree_node *right;
};

struct table
{
    char name[16];
    int rows;
    double weight;
};

struct test_record
{
    int id;
    float ratio;
    char flag;
    int values[3];
};

/* A new leaf holding the value. */
static struct tree_node *new_node(int value)
{
    struct tree_node *node = malloc(sizeof *node);
    if (node == NULL) {
        perror("malloc");
        exit(1);
    }
    node->value = value;
    node->left = NULL;
    node->right = NULL;
    return node;
}

/* Adds the value below the root, smaller values to the left. */
static struct tree_node *tree_insert(struct tree_node *root, int value)
{
    if (root == NULL)
        return new_node(value);
    if (value < root->value)
        root->left = tree_insert(root->left, value);
    else
        root->right = tree_insert(root->right, value);
    return root;
}

static void tree_free(struct tree_node *root)
{
    if (root == NULL)
        return;
    tree_free(root->left);
    tree_free(root->right);
    free(root);
}

/* Fills the tables with names and sizes that depend on the rank. */
static void fill_tables(struct table *tables, int count, int rank)
{
    int i;
    for (i = 0; i < count; i++) {
        snprintf(tables[i].name, sizeof tables[i].name, "table%d", i);
        tables[i].rows = (i + 1) * 10 + rank;
        tables[i].weight = 1.0 / (i + 1);
    }
}

/* A value to watch: it changes only on request. */
static void touch(int *watched, int value)
{
    *watched = value;
}

int main(int argc, char **argv)
{
    int my_rank;                       /* rank of this process */
    int p;                             /* number of processes */
    int source;                        /* rank of a sender */
    int dest;                          /* rank of the receiver */
    int tag = 50;                      /* tag of the messages */
    char message[100];                 /* storage for a message */
    MPI_Status status;                 /* return status of a receive */
    int i;
    int x = 10000;
    int y = 12;
    int beingWatched = 0;
    static int bigArray[BIG_SIZE];
    int *dynamicArray;
    struct tree_node *t2 = NULL;
    struct table tables[TABLE_COUNT];
    struct test_record test;

    message[0] = '\0';
    for (i = 0; i < BIG_SIZE; i++)
        bigArray[i] = 80000 + i;
    dynamicArray = malloc(DYNAMIC_SIZE * sizeof *dynamicArray);
    for (i = 0; i < DYNAMIC_SIZE; i++)
        dynamicArray[i] = i * i;
    for (i = 0; i < 7; i++)
        t2 = tree_insert(t2, (i * 37) % 11);
    memset(&test, 0, sizeof test);
    test.id = 7;
    test.ratio = 0.5f;
    test.flag = 'y';

    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &my_rank);
    MPI_Comm_size(MPI_COMM_WORLD, &p);
    fill_tables(tables, TABLE_COUNT, my_rank);
    touch(&beingWatched, my_rank % 2);

    if (my_rank != 0) {
        /* Create the message and send it to process 0. */
        sprintf(message, "Greetings from process %d!", my_rank);
        dest = 0;
        MPI_Send(message, strlen(message) + 1, MPI_CHAR, dest, tag, MPI_COMM_WORLD);
    } else {
        /* Receive the messages of the other processes, in rank order. */
        printf("Process 0 of %d waiting for greetings\n", p);
        for (source = 1; source < p; source++) {
            MPI_Recv(message, 100, MPI_CHAR, source, tag, MPI_COMM_WORLD, &status);
            /* Each greeting is printed as it arrives. */
            printf("%s\n", message);
        }
        printf("%d greetings, x + y = %d, bigArray[3] = %d\n", p - 1, x + y, bigArray[3]);
    }

    tree_free(t2);
    free(dynamicArray);
    MPI_Finalize();
    return 0;
}
